/*
 * Defines QORIDftFrameMiniBoxController, its identifier parsed from the list's text at compile
 * time.
 */
#include "QORIDftFrameMiniBoxController.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftFrameMiniBoxController, HANDLE)
