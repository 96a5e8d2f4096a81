#ifndef QORIDftDittoVisu_h
#define QORIDftDittoVisu_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORIDftDittoVisu, C5827F64-5A4A-11D5-A39E-00D0B7AC5749.
/// @relates QORIDftDittoVisu
extern BRENMOD_API GUID IID_QORIDftDittoVisu;

/// Visualisation of a ditto: an instance of a detail sheet placed in a drawing view.
class BRENMOD_API QORIDftDittoVisu : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDftDittoVisu)

  /// Gives the ditto's visual representation, with one reference for the caller.
  virtual HRESULT GetRepresentation(QORBaseUnknown** representation) = 0;
  /// Rebuilds the representation after the detail sheet changed.
  virtual HRESULT UpdateRepresentation() = 0;
  /// Gives the placement in the view: a 2x2 matrix row by row, then the translation.
  virtual HRESULT GetPlacement(double placement[6]) = 0;
};

#endif
