#ifndef QORISpecObject_h
#define QORISpecObject_h

#include "QORIContainer.h"
#include "QORPlatformInterface.h"

extern QOR_PLATFORM_API GUID IID_QORISpecObject;

// A modelled object (a feature): it lives in a container.
class QOR_PLATFORM_API QORISpecObject : public QORBaseUnknown {
  QOR_DECLARE_PLATFORM_INTERFACE(QORISpecObject)

  // The container that holds the object, with the handle's reference; an
  // empty handle when it has none (or its holder is not a container).
  virtual QORIContainer_var GetOwningContainer() = 0;
};

QOR_DECLARE_HANDLE(QORISpecObject, QOR_PLATFORM_API);

#endif
