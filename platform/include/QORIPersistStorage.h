#ifndef QORIPersistStorage_h
#define QORIPersistStorage_h

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORPlatformExport.h"
#include "QORResult.h"

class QORMetaClass;

extern QOR_PLATFORM_API GUID IID_QORIPersistStorage;

// The persistent storage of a container.
class QOR_PLATFORM_API QORIPersistStorage : public QORBaseUnknown {
public:
  static const GUID& ClassId();
  // "QORIPersistStorage".
  static const char* ClassName();
  static QORMetaClass* MetaObject();

  // The load state: S_OK when the container's data is loaded, S_FALSE when
  // it is not, a negative code when the state cannot be told.
  virtual HRESULT IsLoaded() = 0;

protected:
  QORIPersistStorage();
  QORIPersistStorage(const QORIPersistStorage& other);
  QORIPersistStorage& operator=(const QORIPersistStorage& other);
  ~QORIPersistStorage() override;
};

QOR_DECLARE_HANDLE(QORIPersistStorage, QOR_PLATFORM_API);

#endif
