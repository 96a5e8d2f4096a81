#ifndef QORModelFeature_h
#define QORModelFeature_h

#include "QORISpecObject.h"
#include "QORPlatformExport.h"

class QORMetaClass;

// A feature of the in-memory document model: answers QORISpecObject with
// itself, and names the container that holds it. The owner link is
// borrowed, like every link of the model, and set while the document is
// built.
class QOR_PLATFORM_API QORModelFeature : public QORISpecObject {
public:
  // Held by `owner`, which may be null (no owning container) or any
  // component (an owner that does not answer QORIContainer shows as none).
  explicit QORModelFeature(QORBaseUnknown* owner, const char* className = "QORModelFeature");
  ~QORModelFeature() override;

  void SetOwner(QORBaseUnknown* owner) { owner_ = owner; }
  QORBaseUnknown* Owner() const { return owner_; }

  // The owner cast to QORIContainer_var. Traced as GetOwningContainer.
  QORIContainer_var GetOwningContainer() override;
  // The implementation class. Traced as GetMetaObject.
  QORMetaClass* GetMetaObject() const override;

private:
  QORMetaClass* class_;
  QORBaseUnknown* owner_;
};

#endif
