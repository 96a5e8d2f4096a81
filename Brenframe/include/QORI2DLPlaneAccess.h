#ifndef QORI2DLPlaneAccess_h
#define QORI2DLPlaneAccess_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLPlaneAccess, 8ECF884A-54CE-4160-BC41-C727C6C6354B.
/// @relates QORI2DLPlaneAccess
extern BRENMOD_API GUID IID_QORI2DLPlaneAccess;

/// Access to the plane that a 2D layout view projects onto.
class BRENMOD_API QORI2DLPlaneAccess : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLPlaneAccess)

  /// Gives the view's projection plane, with one reference for the caller.
  virtual HRESULT GetPlane(QORBaseUnknown** plane) = 0;
  /// Replaces the view's projection plane; `plane` is borrowed.
  virtual HRESULT SetPlane(QORBaseUnknown* plane) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLPlaneAccess, BRENMOD_API);

#endif
