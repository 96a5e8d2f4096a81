/*
 * Defines what QORI2DLPlaneAccess shares with other interfaces; its metaclass is created on first
 * use.
 */
#include "QORI2DLPlaneAccess.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLPlaneAccess, HANDLE)
