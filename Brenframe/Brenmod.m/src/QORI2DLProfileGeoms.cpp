/*
 * Defines QORI2DLProfileGeoms; HANDLE must agree with the list, or a static_assert stops the
 * build.
 */
#include "QORI2DLProfileGeoms.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileGeoms, HANDLE)
