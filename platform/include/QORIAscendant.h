#ifndef QORIAscendant_h
#define QORIAscendant_h

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORPlatformExport.h"

class QORMetaClass;

extern QOR_PLATFORM_API GUID IID_QORIAscendant;

// An object that has a parent in the document's tree: for an applicative
// container, the compound container that it is a member of.
class QOR_PLATFORM_API QORIAscendant : public QORBaseUnknown {
public:
  static const GUID& ClassId();
  // "QORIAscendant".
  static const char* ClassName();
  static QORMetaClass* MetaObject();

  // The parent, with the handle's reference; an empty handle when there is none.
  virtual QORBaseUnknown_var GetParent() = 0;

protected:
  QORIAscendant();
  QORIAscendant(const QORIAscendant& other);
  QORIAscendant& operator=(const QORIAscendant& other);
  ~QORIAscendant() override;
};

QOR_DECLARE_HANDLE(QORIAscendant, QOR_PLATFORM_API);

#endif
