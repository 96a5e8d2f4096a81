#ifndef QORISpecObject_h
#define QORISpecObject_h

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORIContainer.h"
#include "QORPlatformExport.h"

class QORMetaClass;

extern QOR_PLATFORM_API GUID IID_QORISpecObject;

// A modelled object (a feature): it lives in a container.
class QOR_PLATFORM_API QORISpecObject : public QORBaseUnknown {
public:
  static const GUID& ClassId();
  // "QORISpecObject".
  static const char* ClassName();
  static QORMetaClass* MetaObject();

  // The container that holds the object, with the handle's reference; an
  // empty handle when it has none (or its holder is not a container).
  virtual QORIContainer_var GetOwningContainer() = 0;

protected:
  QORISpecObject();
  QORISpecObject(const QORISpecObject& other);
  QORISpecObject& operator=(const QORISpecObject& other);
  ~QORISpecObject() override;
};

QOR_DECLARE_HANDLE(QORISpecObject, QOR_PLATFORM_API);

#endif
