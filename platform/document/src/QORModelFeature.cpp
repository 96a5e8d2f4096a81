/*
 * Implements a feature that answers QORISpecObject and reports the container owning it.
 */
#include "QORModelFeature.h"

#include "QORImplementationClass.h"
#include "QORTrace.h"

using QORTrace::Operation;

QORModelFeature::QORModelFeature(QORBaseUnknown* owner, const char* className)
    : class_(QORImplementationClass(className)), owner_(owner) {
  AnswerInterface(IID_QORISpecObject, this);
}

QORModelFeature::~QORModelFeature() = default;

QORIContainer_var QORModelFeature::GetOwningContainer() {
  QORTrace::Enter(Operation::GetOwningContainer, this);
  // The handle's constructor queries the owner for QORIContainer, so a null owner or one that is
  // no container gives an empty handle.
  return QORIContainer_var(owner_);
}

QORMetaClass* QORModelFeature::GetMetaObject() const {
  QORTrace::Enter(Operation::GetMetaObject, this);
  return class_;
}
