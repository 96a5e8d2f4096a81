#include "QORI2DLProfileSetProperties.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORI2DLProfileSetProperties, "C3E6AFCA-4ADB-4C46-AED6-F92588ABC591")
QOR_DEFINE_HANDLE_CAST(QORI2DLProfileSetProperties)
