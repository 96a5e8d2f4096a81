#ifndef QORINoteAnchor_h
#define QORINoteAnchor_h

#include "NotemodExport.h"
#include "QORInterfaceDeclaration.h"

// The identifier of QORINoteAnchor, 8F55657B-1EE3-4117-945F-A2C5032A9D98.
extern NOTEMOD_API GUID IID_QORINoteAnchor;

// Where a note is anchored on its sheet. It has no handle: ask
// QueryInterface with IID_QORINoteAnchor, and Release what it answers.
class NOTEMOD_API QORINoteAnchor : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORINoteAnchor)

  // Gives the anchor's position on the sheet, in millimetres.
  virtual HRESULT GetAnchor(double* x, double* y) = 0;
};

#endif
