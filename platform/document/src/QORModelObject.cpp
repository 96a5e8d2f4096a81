/*
 * A component with a named class, resolved once at construction, that registers no further
 * interface of its own.
 */
#include "QORModelObject.h"

#include "QORImplementationClass.h"
#include "QORTrace.h"

using QORTrace::Operation;

QORModelObject::QORModelObject(const char* className) : class_(QORImplementationClass(className)) {}

QORModelObject::~QORModelObject() = default;

QORMetaClass* QORModelObject::GetMetaObject() const {
  QORTrace::Enter(Operation::GetMetaObject, this);
  return class_;
}
