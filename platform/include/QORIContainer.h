#ifndef QORIContainer_h
#define QORIContainer_h

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORPlatformExport.h"

class QORMetaClass;
class _SEQUENCE_QORBaseUnknown_ptr;

extern QOR_PLATFORM_API GUID IID_QORIContainer;

// A container of the document: it holds members (other containers,
// features, any component) in an order of its own.
class QOR_PLATFORM_API QORIContainer : public QORBaseUnknown {
public:
  // IID_QORIContainer itself.
  static const GUID& ClassId();
  // "QORIContainer", the name under which the interface is entered in the
  // dictionary; the text is the platform's. Traced as ContainerClassName.
  static const char* ClassName();
  // The interface's metaclass (framework "QORPlatform"), created, entered in
  // the dictionary and bound to IID_QORIContainer on first use.
  static QORMetaClass* MetaObject();

  // Appends to `members`, in the container's listing order, every member
  // that answers the interface registered under `interfaceName`, as that
  // interface and with one reference for the caller, and every null entry of
  // the listing, as null. Members that do not answer it are left out, and so
  // is every non-null member when the name is not a registered interface.
  // Returns the number of entries appended. If it raises, it has appended
  // nothing and kept no reference.
  virtual int ListMembersByInterface(const char* interfaceName,
                                     _SEQUENCE_QORBaseUnknown_ptr& members) = 0;

protected:
  QORIContainer();
  QORIContainer(const QORIContainer& other);
  QORIContainer& operator=(const QORIContainer& other);
  ~QORIContainer() override;
};

QOR_DECLARE_HANDLE(QORIContainer, QOR_PLATFORM_API);

#endif
