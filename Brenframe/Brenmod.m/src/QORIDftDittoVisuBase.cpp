/*
 * Defines only constructors, destructor and assignments: no identifier, metaclass or registration,
 * hence no list row.
 */
#include "QORIDftDittoVisuBase.h"

#include "QORInterfaceDefinition.h"

QOR_DEFINE_SPECIAL_MEMBERS(QORIDftDittoVisuBase);
