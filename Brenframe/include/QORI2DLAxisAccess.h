#ifndef QORI2DLAxisAccess_h
#define QORI2DLAxisAccess_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLAxisAccess, 039AAE6C-B66A-412C-BDBD-60271A5EB7B9.
/// @relates QORI2DLAxisAccess
extern BRENMOD_API GUID IID_QORI2DLAxisAccess;

/// Access to the axis system of a 2D layout view.
class BRENMOD_API QORI2DLAxisAccess : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLAxisAccess)

  /// Gives the view's axis system, with one reference for the caller.
  virtual HRESULT GetAxisSystem(QORBaseUnknown** axisSystem) = 0;
  /// Replaces the view's axis system; `axisSystem` is borrowed.
  virtual HRESULT SetAxisSystem(QORBaseUnknown* axisSystem) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLAxisAccess, BRENMOD_API);

#endif
