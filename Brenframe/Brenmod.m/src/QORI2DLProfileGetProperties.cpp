/*
 * Defines QORI2DLProfileGetProperties, whose ClassName reads the name from the metaclass, creating
 * that if needed.
 */
#include "QORI2DLProfileGetProperties.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLProfileGetProperties, HANDLE);
