#ifndef QORIPersistStorage_h
#define QORIPersistStorage_h

#include "QORPlatformInterface.h"
#include "QORResult.h"

extern QOR_PLATFORM_API GUID IID_QORIPersistStorage;

// The persistent storage of a container.
class QOR_PLATFORM_API QORIPersistStorage : public QORBaseUnknown {
  QOR_DECLARE_PLATFORM_INTERFACE(QORIPersistStorage)

  // The load state: S_OK when the container's data is loaded, S_FALSE when
  // it is not, a negative code when the state cannot be told.
  virtual HRESULT IsLoaded() = 0;
};

QOR_DECLARE_HANDLE(QORIPersistStorage, QOR_PLATFORM_API);

#endif
