/*
 * Defines QORIDftDittoVisu without a handle cast; changing NO_HANDLE here alone fails the
 * static_assert.
 */
#include "QORIDftDittoVisu.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORIDftDittoVisu, NO_HANDLE);
