#ifndef QORModelObject_h
#define QORModelObject_h

#include "QORBaseUnknown.h"
#include "QORPlatformExport.h"

class QORMetaClass;

// A component of the in-memory document model that answers nothing but the
// base interfaces: a member that a listing by interface leaves out, a parent
// that is not a container, a context that is not a feature.
//
// Like every component it starts with one reference, its creator's (a
// QORDocument's, usually), and is deleted by its last Release.
class QOR_PLATFORM_API QORModelObject : public QORBaseUnknown {
public:
  // Its implementation class is `className` (see QORImplementationClass).
  explicit QORModelObject(const char* className = "QORModelObject");
  ~QORModelObject() override;

  // The class given at construction. Traced as GetMetaObject.
  QORMetaClass* GetMetaObject() const override;

private:
  QORMetaClass* class_;
};

#endif
