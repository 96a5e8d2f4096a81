/*
 * Defines QORIDrwPrintable; its identifier is constant-initialised, so it is valid before any
 * load-time initialiser runs.
 */
#include "QORIDrwPrintable.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORIDrwPrintable, HANDLE);
