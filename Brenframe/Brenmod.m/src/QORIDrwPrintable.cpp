#include "QORIDrwPrintable.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDrwPrintable, "1EFB2EB0-2B68-11D1-AC6D-0060975414DB")
QOR_DEFINE_HANDLE_CAST(QORIDrwPrintable)
