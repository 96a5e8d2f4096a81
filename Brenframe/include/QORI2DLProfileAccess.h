#ifndef QORI2DLProfileAccess_h
#define QORI2DLProfileAccess_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLProfileAccess, 111E01AB-73E5-4839-ACDF-9AFED07169DF.
/// @relates QORI2DLProfileAccess
extern BRENMOD_API GUID IID_QORI2DLProfileAccess;

/// Access to the profiles that a 2D layout view holds.
class BRENMOD_API QORI2DLProfileAccess : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLProfileAccess)

  /// Gives the number of profiles in the view.
  virtual HRESULT GetProfileCount(int* count) = 0;
  /// Gives the profile at `index` (from 0), with one reference for the caller.
  virtual HRESULT GetProfile(int index, QORBaseUnknown** profile) = 0;
  /// Appends `profile` to the view; `profile` is borrowed.
  virtual HRESULT AddProfile(QORBaseUnknown* profile) = 0;
  /// Removes the profile at `index` (from 0).
  virtual HRESULT RemoveProfile(int index) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLProfileAccess, BRENMOD_API);

#endif
