/*
 * Defines QORI2DLProfileSetProperties, whose ClassName reads the metaclass and so may create it.
 */
#include "QORI2DLProfileSetProperties.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileSetProperties, HANDLE)
