#ifndef QORISpecMemento_h
#define QORISpecMemento_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORISpecMemento, 2CFBC0F3-1ADC-4E1B-9965-741F90B7D392.
/// @relates QORISpecMemento
extern BRENMOD_API GUID IID_QORISpecMemento;

/// Captures and restores the state of a modelled object, such as a feature.
class BRENMOD_API QORISpecMemento : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORISpecMemento)

  /// Captures the object's state in `*memento`, with one reference for the caller.
  virtual HRESULT Save(QORBaseUnknown** memento) = 0;
  /// Puts the object back in the state that `memento` captured; borrowed.
  virtual HRESULT Restore(QORBaseUnknown* memento) = 0;
  /// Sets `*same` to non-zero when the object is in the state `memento` captured.
  virtual HRESULT IsUnchanged(QORBaseUnknown* memento, int* same) = 0;
  /// Forgets what `memento` captured, so that it can no longer be restored.
  virtual HRESULT Discard(QORBaseUnknown* memento) = 0;
};

QOR_DECLARE_HANDLE(QORISpecMemento, BRENMOD_API);

#endif
