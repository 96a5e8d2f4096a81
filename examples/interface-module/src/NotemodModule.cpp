#include "NotemodInterfaces.h"

#include "QORInterfaceModule.h"

// The registration table over the module's interfaces, the module object
// and the marker ORVANTEC_VORTA_INTERNAL_Notemod.
QOR_DEFINE_INTERFACE_MODULE(Notemod, NOTEMOD_INTERFACE_LIST);
