/*
 * Defines QORIDrwUndoRedo with identifier, metaclass and registration but, being NO_HANDLE, no
 * handle cast.
 */
#include "QORIDrwUndoRedo.h"

#include "QORBrenmodModule.h"

QOR_DEFINE_INTERFACE(Brenmod, QORIDrwUndoRedo, NO_HANDLE);
