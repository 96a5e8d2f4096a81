#ifndef QORIDrwPrintable_h
#define QORIDrwPrintable_h

#include "QORInterfaceDeclaration.h"

extern BRENMOD_API GUID IID_QORIDrwPrintable;

// A drawing element that can be printed.
class BRENMOD_API QORIDrwPrintable : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDrwPrintable)

  // Prints the element on `printer`; `printer` is borrowed.
  virtual HRESULT Print(QORBaseUnknown* printer) = 0;
};

QOR_DECLARE_HANDLE(QORIDrwPrintable, BRENMOD_API);

#endif
