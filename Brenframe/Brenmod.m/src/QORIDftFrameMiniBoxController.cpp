#include "QORIDftFrameMiniBoxController.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftFrameMiniBoxController, "E18B69C9-5243-40BA-8FD6-7AD3D496FE19")
QOR_DEFINE_HANDLE_CAST(QORIDftFrameMiniBoxController)
