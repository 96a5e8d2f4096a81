/*
 * Defines QORI2DLProfileSetProperties; a malformed identifier in its list row stops the build
 * here.
 */
#include "QORI2DLProfileSetProperties.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORI2DLProfileSetProperties, HANDLE);
