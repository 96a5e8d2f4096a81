#ifndef QORI2DLProfileGetProperties_h
#define QORI2DLProfileGetProperties_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLProfileGetProperties, D62956E8-90F8-4AFD-85A5-5E15B450AC88.
/// @relates QORI2DLProfileGetProperties
extern BRENMOD_API GUID IID_QORI2DLProfileGetProperties;

/// Reads the graphic properties of a profile.
class BRENMOD_API QORI2DLProfileGetProperties : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLProfileGetProperties)

  /// Gives the colour as red, green, blue and alpha bytes, red highest.
  virtual HRESULT GetColor(unsigned int* rgba) = 0;
  /// Gives the index of the line type.
  virtual HRESULT GetLineType(int* lineType) = 0;
  /// Gives the index of the line thickness.
  virtual HRESULT GetThickness(int* thickness) = 0;
  /// Gives the layer number.
  virtual HRESULT GetLayer(int* layer) = 0;
  /// Sets `*visible` to non-zero when the profile is shown.
  virtual HRESULT GetVisibility(int* visible) = 0;
  /// Sets `*pickable` to non-zero when the profile can be selected.
  virtual HRESULT GetPickability(int* pickable) = 0;
  /// Gives the opacity, from 0 (transparent) to 255 (opaque).
  virtual HRESULT GetOpacity(int* opacity) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLProfileGetProperties, BRENMOD_API);

#endif
