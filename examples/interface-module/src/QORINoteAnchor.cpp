/*
 * Defines QORINoteAnchor within Notemod, with NO_HANDLE as in NOTEMOD_INTERFACE_LIST.
 */
#include "QORINoteAnchor.h"

#include "NotemodInterfaces.h"

QOR_DEFINE_INTERFACE(Notemod, QORINoteAnchor, NO_HANDLE);
