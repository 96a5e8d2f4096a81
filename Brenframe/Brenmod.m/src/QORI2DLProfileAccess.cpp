/*
 * Defines QORI2DLProfileAccess, whose metaclass is created on first use and then served from a
 * cache.
 */
#include "QORI2DLProfileAccess.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLProfileAccess, HANDLE);
