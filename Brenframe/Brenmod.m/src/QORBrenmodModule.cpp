#include "QORBrenmodModule.h"

#include "QORInterfaceModule.h"

// The registration table over the twelve interfaces, in the list's order,
// which is the ascending byte order of their names; the module object over
// it, built by the module's first initialiser (before the switch captures
// of QORLoadOrder.h); and the marker ORVANTEC_VORTA_INTERNAL_Brenmod.
QOR_DEFINE_INTERFACE_MODULE(Brenmod, QOR_INTERFACE_LIST);
