/*
 * A handle that owns one reference to its object, or holds null: copying adds a reference, moving
 * hands it over and destruction releases it.
 */
#include "QORBaseUnknown_var.h"

#include <utility>

QORNullHandleError::QORNullHandleError() : std::logic_error("null interface handle dereferenced") {}

QORBaseUnknown_var::QORBaseUnknown_var(QORBaseUnknown* object) : pointer_(object) {
  if (pointer_) pointer_->AddRef();
}

QORBaseUnknown_var::QORBaseUnknown_var(const QORBaseUnknown_var& other) : pointer_(other.pointer_) {
  if (pointer_) pointer_->AddRef();
}

QORBaseUnknown_var::QORBaseUnknown_var(QORBaseUnknown_var&& other) noexcept
    : pointer_(std::exchange(other.pointer_, nullptr)) {}

QORBaseUnknown_var& QORBaseUnknown_var::operator=(QORBaseUnknown* object) {
  // Taken before the release: reassigning an object whose only reference is this handle's goes
  // from 1 to 2 and back, instead of reaching 0 and deleting it.
  if (object) object->AddRef();
  if (QORBaseUnknown* previous = std::exchange(pointer_, object)) previous->Release();
  return *this;
}

QORBaseUnknown_var& QORBaseUnknown_var::operator=(const QORBaseUnknown_var& other) {
  return *this = other.pointer_;
}

QORBaseUnknown_var& QORBaseUnknown_var::operator=(QORBaseUnknown_var&& other) noexcept {
  if (this != &other) {
    if (QORBaseUnknown* previous = std::exchange(pointer_, std::exchange(other.pointer_, nullptr)))
      previous->Release();
  }
  return *this;
}

QORBaseUnknown_var::~QORBaseUnknown_var() {
  if (pointer_) pointer_->Release();
}

int QORBaseUnknown_var::equal_to(const QORBaseUnknown* left, const QORBaseUnknown* right) {
  // Two nulls are equal; a null never equals an object.
  if (!left || !right) return left == right;
  return left->IsEqual(right);
}

void QORBaseUnknown_var::ThrowErrorNullVar() { throw QORNullHandleError(); }

void QORBaseUnknown_var::CastTo(IUnknown* object, const GUID& iid) {
  void* answer = nullptr;
  // A successful query already added the reference that the handle keeps, so there is no AddRef
  // here. A null object or a failed query leaves the handle null.
  if (object && FAILED(object->QueryInterface(iid, &answer))) answer = nullptr;
  if (QORBaseUnknown* previous = std::exchange(pointer_, static_cast<QORBaseUnknown*>(answer)))
    previous->Release();
}
