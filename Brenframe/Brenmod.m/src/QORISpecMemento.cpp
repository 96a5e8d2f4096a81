#include "QORISpecMemento.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORISpecMemento, "2CFBC0F3-1ADC-4E1B-9965-741F90B7D392")
QOR_DEFINE_HANDLE_CAST(QORISpecMemento)
