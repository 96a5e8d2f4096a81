#ifndef QORIAscendant_h
#define QORIAscendant_h

#include "QORPlatformInterface.h"

extern QOR_PLATFORM_API GUID IID_QORIAscendant;

// An object that has a parent in the document's tree: for an applicative
// container, the compound container that it is a member of.
class QOR_PLATFORM_API QORIAscendant : public QORBaseUnknown {
  QOR_DECLARE_PLATFORM_INTERFACE(QORIAscendant)

  // The parent, with the handle's reference; an empty handle when there is none.
  virtual QORBaseUnknown_var GetParent() = 0;
};

QOR_DECLARE_HANDLE(QORIAscendant, QOR_PLATFORM_API);

#endif
