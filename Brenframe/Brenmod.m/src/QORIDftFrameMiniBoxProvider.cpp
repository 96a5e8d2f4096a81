/*
 * Defines QORIDftFrameMiniBoxProvider, whose move operations copy the QORBaseUnknown part, just as
 * its copy operations do.
 */
#include "QORIDftFrameMiniBoxProvider.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORIDftFrameMiniBoxProvider, HANDLE);
