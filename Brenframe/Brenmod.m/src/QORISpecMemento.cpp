/*
 * Defines QORISpecMemento; if creating its metaclass raises, the cache stays empty and the next
 * call retries.
 */
#include "QORISpecMemento.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORISpecMemento, HANDLE)
