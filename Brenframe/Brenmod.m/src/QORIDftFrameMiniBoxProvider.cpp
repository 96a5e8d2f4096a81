#include "QORIDftFrameMiniBoxProvider.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftFrameMiniBoxProvider, "713FE270-06AB-4F04-803D-82FE89F059F8")
QOR_DEFINE_HANDLE_CAST(QORIDftFrameMiniBoxProvider)
