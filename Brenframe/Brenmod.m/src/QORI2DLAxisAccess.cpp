/*
 * Defines QORI2DLAxisAccess's identifier, metaclass access and registration; HANDLE must agree
 * with its list row.
 */
#include "QORI2DLAxisAccess.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLAxisAccess, HANDLE);
