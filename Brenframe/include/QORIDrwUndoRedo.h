#ifndef QORIDrwUndoRedo_h
#define QORIDrwUndoRedo_h

#include "QORInterfaceDeclaration.h"

extern BRENMOD_API GUID IID_QORIDrwUndoRedo;

// Undo and redo of a drawing modification.
class BRENMOD_API QORIDrwUndoRedo : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDrwUndoRedo)

  // Undoes the modification when `undo` is non-zero, redoes it otherwise.
  virtual HRESULT UndoRedo(int undo) = 0;
};

#endif
