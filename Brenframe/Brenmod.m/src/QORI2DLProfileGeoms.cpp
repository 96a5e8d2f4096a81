/*
 * Defines QORI2DLProfileGeoms; its registration function creates the metaclass first if none is
 * cached yet.
 */
#include "QORI2DLProfileGeoms.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLProfileGeoms, HANDLE);
