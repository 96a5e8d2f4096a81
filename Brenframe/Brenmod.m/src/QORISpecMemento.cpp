/*
 * Defines QORISpecMemento; threads racing on its first metaclass request all get the one cached
 * under om_guard.
 */
#include "QORISpecMemento.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORISpecMemento, HANDLE);
