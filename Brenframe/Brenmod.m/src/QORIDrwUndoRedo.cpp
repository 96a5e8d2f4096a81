#include "QORIDrwUndoRedo.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDrwUndoRedo, "068918B0-FD16-11D4-9EFC-00508B12EB91")
