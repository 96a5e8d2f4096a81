/*
 * Defines QORI2DLProfileAccess from its row in QORInterfaceList.h, without which this does not
 * compile.
 */
#include "QORI2DLProfileAccess.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileAccess, HANDLE)
