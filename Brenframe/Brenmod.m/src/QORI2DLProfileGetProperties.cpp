#include "QORI2DLProfileGetProperties.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileGetProperties, "D62956E8-90F8-4AFD-85A5-5E15B450AC88")
QOR_DEFINE_HANDLE_CAST(QORI2DLProfileGetProperties)
