/*
 * Defines QORIDftFrameMiniBoxProvider; its identifier is constant-initialised, so it is valid
 * before load-time initialisers run.
 */
#include "QORIDftFrameMiniBoxProvider.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftFrameMiniBoxProvider, HANDLE)
