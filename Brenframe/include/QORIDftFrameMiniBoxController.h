#ifndef QORIDftFrameMiniBoxController_h
#define QORIDftFrameMiniBoxController_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORIDftFrameMiniBoxController, E18B69C9-5243-40BA-8FD6-7AD3D496FE19.
/// @relates QORIDftFrameMiniBoxController
extern BRENMOD_API GUID IID_QORIDftFrameMiniBoxController;

/// Shows and hides the mini-box of commands beside a drawing frame.
class BRENMOD_API QORIDftFrameMiniBoxController : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDftFrameMiniBoxController)

  /// Shows the mini-box beside `frame`; `frame` is borrowed.
  virtual HRESULT ShowMiniBox(QORBaseUnknown* frame) = 0;
  /// Hides the mini-box if it is shown.
  virtual HRESULT HideMiniBox() = 0;
  /// Sets `*shown` to non-zero when the mini-box is shown.
  virtual HRESULT IsMiniBoxShown(int* shown) = 0;
};

QOR_DECLARE_HANDLE(QORIDftFrameMiniBoxController, BRENMOD_API);

#endif
