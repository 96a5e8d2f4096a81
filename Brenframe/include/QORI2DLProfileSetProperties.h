#ifndef QORI2DLProfileSetProperties_h
#define QORI2DLProfileSetProperties_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLProfileSetProperties, C3E6AFCA-4ADB-4C46-AED6-F92588ABC591.
/// @relates QORI2DLProfileSetProperties
extern BRENMOD_API GUID IID_QORI2DLProfileSetProperties;

/// Changes the graphic properties of a profile.
class BRENMOD_API QORI2DLProfileSetProperties : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLProfileSetProperties)

  /// Sets the colour as red, green, blue and alpha bytes, red highest.
  virtual HRESULT SetColor(unsigned int rgba) = 0;
  /// Sets the index of the line type.
  virtual HRESULT SetLineType(int lineType) = 0;
  /// Sets the index of the line thickness.
  virtual HRESULT SetThickness(int thickness) = 0;
  /// Sets the layer number.
  virtual HRESULT SetLayer(int layer) = 0;
  /// Shows (non-zero) or hides (zero) the profile.
  virtual HRESULT SetVisibility(int visible) = 0;
  /// Allows (non-zero) or forbids (zero) selecting the profile.
  virtual HRESULT SetPickability(int pickable) = 0;
  /// Sets the opacity, from 0 (transparent) to 255 (opaque).
  virtual HRESULT SetOpacity(int opacity) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLProfileSetProperties, BRENMOD_API);

#endif
