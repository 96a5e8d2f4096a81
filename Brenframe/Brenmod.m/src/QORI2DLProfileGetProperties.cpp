/*
 * Defines QORI2DLProfileGetProperties; its registration function creates the metaclass if none
 * exists yet.
 */
#include "QORI2DLProfileGetProperties.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileGetProperties, HANDLE)
