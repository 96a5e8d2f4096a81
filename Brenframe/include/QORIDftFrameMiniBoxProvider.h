#ifndef QORIDftFrameMiniBoxProvider_h
#define QORIDftFrameMiniBoxProvider_h

#include "QORInterfaceDeclaration.h"

/// The identifier of QORIDftFrameMiniBoxProvider, 713FE270-06AB-4F04-803D-82FE89F059F8.
/// @relates QORIDftFrameMiniBoxProvider
extern BRENMOD_API GUID IID_QORIDftFrameMiniBoxProvider;

/// Provides the commands that a frame's mini-box offers.
class BRENMOD_API QORIDftFrameMiniBoxProvider : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORIDftFrameMiniBoxProvider)

  /// Gives the number of commands the mini-box offers.
  virtual HRESULT GetCommandCount(int* count) = 0;
  /// Gives the command at `index` (from 0), with one reference for the caller.
  virtual HRESULT GetCommand(int index, QORBaseUnknown** command) = 0;
  /// Gives the frame the mini-box belongs to, with one reference for the caller.
  virtual HRESULT GetFrame(QORBaseUnknown** frame) = 0;
};

QOR_DECLARE_HANDLE(QORIDftFrameMiniBoxProvider, BRENMOD_API);

#endif
