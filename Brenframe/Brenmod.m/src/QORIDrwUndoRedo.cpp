/*
 * Defines QORIDrwUndoRedo, which has no handle cast but still gets a metaclass and registration
 * entry.
 */
#include "QORIDrwUndoRedo.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDrwUndoRedo, NO_HANDLE)
