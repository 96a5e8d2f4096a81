/*
 * Defines QORIDrwPrintable; its registration function binds identifier to metaclass and returns
 * the module object.
 */
#include "QORIDrwPrintable.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDrwPrintable, HANDLE)
