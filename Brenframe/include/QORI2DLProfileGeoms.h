#ifndef QORI2DLProfileGeoms_h
#define QORI2DLProfileGeoms_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORI2DLProfileGeoms, F30A6974-0ABE-4601-A0A2-6BA523ECFB7B.
/// @relates QORI2DLProfileGeoms
extern BRENMOD_API GUID IID_QORI2DLProfileGeoms;

/// The geometric elements (lines, arcs, curves) that make up a profile.
class BRENMOD_API QORI2DLProfileGeoms : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORI2DLProfileGeoms)

  /// Gives the number of geometric elements of the profile.
  virtual HRESULT GetGeometryCount(int* count) = 0;
  /// Gives the element at `index` (from 0), with one reference for the caller.
  virtual HRESULT GetGeometry(int index, QORBaseUnknown** geometry) = 0;
  /// Appends `geometry` to the profile; `geometry` is borrowed.
  virtual HRESULT AddGeometry(QORBaseUnknown* geometry) = 0;
  /// Removes the element at `index` (from 0).
  virtual HRESULT RemoveGeometry(int index) = 0;
  /// Sets `*closed` to non-zero when the elements form a closed contour.
  virtual HRESULT IsClosed(int* closed) = 0;
  /// Gives the profile's extent in view coordinates: xmin, ymin, xmax, ymax.
  virtual HRESULT GetBoundingBox(double box[4]) = 0;
};

QOR_DECLARE_HANDLE(QORI2DLProfileGeoms, BRENMOD_API);

#endif
