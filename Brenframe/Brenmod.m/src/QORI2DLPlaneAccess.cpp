/*
 * Defines QORI2DLPlaneAccess's shared members, taking the identifier text from its row in
 * QORInterfaceList.h.
 */
#include "QORI2DLPlaneAccess.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLPlaneAccess, HANDLE);
