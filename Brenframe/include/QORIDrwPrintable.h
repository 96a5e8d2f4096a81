#ifndef QORIDrwPrintable_h
#define QORIDrwPrintable_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORIDrwPrintable, 1EFB2EB0-2B68-11D1-AC6D-0060975414DB.
/// @relates QORIDrwPrintable
extern BRENMOD_API GUID IID_QORIDrwPrintable;

/// A drawing element that can be printed.
class BRENMOD_API QORIDrwPrintable : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDrwPrintable)

  /// Prints the element on `printer`; `printer` is borrowed.
  virtual HRESULT Print(QORBaseUnknown* printer) = 0;
};

QOR_DECLARE_HANDLE(QORIDrwPrintable, BRENMOD_API);

#endif
