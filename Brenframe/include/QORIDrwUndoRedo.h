#ifndef QORIDrwUndoRedo_h
#define QORIDrwUndoRedo_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORIDrwUndoRedo, 068918B0-FD16-11D4-9EFC-00508B12EB91.
/// @relates QORIDrwUndoRedo
extern BRENMOD_API GUID IID_QORIDrwUndoRedo;

/// Undo and redo of a drawing modification.
class BRENMOD_API QORIDrwUndoRedo : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDrwUndoRedo)

  /// Undoes the modification when `undo` is non-zero, redoes it otherwise.
  virtual HRESULT UndoRedo(int undo) = 0;
};

#endif
