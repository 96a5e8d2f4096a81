#ifndef QORIDftDittoVisuBase_h
#define QORIDftDittoVisuBase_h

#include "QORInterfaceDeclaration.h"

/// The operations of a ditto's visualisation, as an abstract base for
/// implementations that are not entered into the dictionary: it has no
/// identifier, no metaclass and no handle.
class BRENMOD_API QORIDftDittoVisuBase : public QORBaseUnknown {
  QOR_DECLARE_SPECIAL_MEMBERS(QORIDftDittoVisuBase)

  /// Gives the ditto's visual representation, with one reference for the caller.
  virtual HRESULT GetRepresentation(QORBaseUnknown** representation) = 0;
  /// Rebuilds the representation after the detail sheet changed.
  virtual HRESULT UpdateRepresentation() = 0;
  /// Gives the placement in the view: a 2x2 matrix row by row, then the translation.
  virtual HRESULT GetPlacement(double placement[6]) = 0;
};

#endif
