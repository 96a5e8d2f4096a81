#ifndef QORMetaClass_h
#define QORMetaClass_h

#include "GUID.h"
#include "QORPlatformExport.h"

#include <cstddef>

// What a metaclass describes.
enum ENUMTypeOfClass : int {
  QORTypeOfClassImplementation = 1,
  QORTypeOfClassExtension = 2,
  QORTypeOfClassInterface = 8,
};

// Description of a class or interface: identifier, name, parents, kind and
// the framework that declares it. Metaclasses are never destroyed by the
// platform; they live until the process ends.
class QOR_PLATFORM_API QORMetaClass {
public:
  // `classId` and `name` are borrowed and must outlive the metaclass.
  QORMetaClass(const GUID* classId, const char* name, QORMetaClass* parent,
               QORMetaClass* secondParent, ENUMTypeOfClass kind);
  QORMetaClass(const QORMetaClass&) = delete;
  QORMetaClass& operator=(const QORMetaClass&) = delete;

  static void* operator new(std::size_t size);
  static void operator delete(void* memory);

  const char* GetName() const { return name_; }
  const GUID* GetClassId() const { return classId_; }
  QORMetaClass* GetParent() const { return parent_; }
  QORMetaClass* GetSecondParent() const { return secondParent_; }
  ENUMTypeOfClass GetTypeOfClass() const { return kind_; }

  // Names the framework that declares the class; `name` is borrowed.
  void SetFWname(const char* name);
  // Null until SetFWname.
  const char* GetFWname() const { return frameworkName_; }

  // True when this class is `className` or one of its parents is.
  bool IsAKindOf(const char* className) const;

private:
  const GUID* classId_;
  const char* name_;
  QORMetaClass* parent_;
  QORMetaClass* secondParent_;
  ENUMTypeOfClass kind_;
  const char* frameworkName_ = nullptr;
};

#endif
