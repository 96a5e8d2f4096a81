/*
 * Defines the identifier, metaclass access, registration entry and handle cast of
 * QORI2DLAxisAccess.
 */
#include "QORI2DLAxisAccess.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLAxisAccess, HANDLE)
