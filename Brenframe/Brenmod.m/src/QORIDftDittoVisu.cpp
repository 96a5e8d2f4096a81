/*
 * Defines QORIDftDittoVisu without a handle cast, which NO_HANDLE drops from the expansion.
 */
#include "QORIDftDittoVisu.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftDittoVisu, NO_HANDLE)
