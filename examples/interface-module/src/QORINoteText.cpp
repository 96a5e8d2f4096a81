/*
 * Defines QORINoteText within Notemod; HANDLE goes with its header's QOR_DECLARE_HANDLE.
 */
#include "QORINoteText.h"

#include "NotemodInterfaces.h"

QOR_DEFINE_INTERFACE(Notemod, QORINoteText, HANDLE);
