#include "QORIDftDittoVisu.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_INTERFACE(QORIDftDittoVisu, "C5827F64-5A4A-11D5-A39E-00D0B7AC5749")
