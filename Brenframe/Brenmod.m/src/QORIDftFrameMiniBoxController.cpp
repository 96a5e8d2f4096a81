/*
 * Defines QORIDftFrameMiniBoxController; without its row in QORInterfaceList.h this definition
 * does not compile.
 */
#include "QORIDftFrameMiniBoxController.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORIDftFrameMiniBoxController, HANDLE);
