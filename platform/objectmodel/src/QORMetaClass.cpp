/*
 * Builds class descriptors that point to their parents, and tells whether one is of a named kind
 * by walking that chain. Construction, allocation, deletion and naming also report to QORTrace.
 */
#include "QORMetaClass.h"

#include "QORTrace.h"

#include <cstring>
#include <new>

using QORTrace::Operation;

QORMetaClass::QORMetaClass(const GUID* classId, const char* name, QORMetaClass* parent,
                           QORMetaClass* secondParent, ENUMTypeOfClass kind)
    : classId_(classId), name_(name), parent_(parent), secondParent_(secondParent), kind_(kind) {
  QORTrace::Enter(Operation::MetaClassConstruct, this, name ? name : "");
}

void* QORMetaClass::operator new(std::size_t size) {
  // A test's Fail fault stands for an allocator that yields null without raising.
  void* memory = nullptr;
  // Only the Fail outcome gives null: a real shortage still raises std::bad_alloc from the global
  // operator new.
  if (QORTrace::Enter(Operation::MetaClassNew, nullptr, size) != QORTrace::Outcome::Fail)
    memory = ::operator new(size);
  return memory;
}

void QORMetaClass::operator delete(void* memory) {
  QORTrace::Enter(Operation::MetaClassDelete, memory);
  ::operator delete(memory);
}

void QORMetaClass::SetFWname(const char* name) {
  QORTrace::Enter(Operation::SetFWname, this, name ? name : "");
  frameworkName_ = name;
}

// A class counts as its own kind. Names are compared as text and unnamed classes are passed over;
// className must not be null.
bool QORMetaClass::IsAKindOf(const char* className) const {
  for (const QORMetaClass* current = this; current; current = current->parent_)
    if (current->name_ && std::strcmp(current->name_, className) == 0) return true;
  return false;
}
