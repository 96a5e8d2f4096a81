/*
 * Defines the document interfaces' identifiers, special members and class-level queries. Each
 * MetaObject keeps its metaclass in a function-local static, so the first call registers the
 * interface, once even when threads race, and later calls give the same pointer.
 * QOREnsureDocumentInterfaces forces those first calls, so that a lookup by name does not depend
 * on which interfaces have been used before.
 */
#include "QORDocumentInterfaces.h"

#include "QORBaseUnknown.h"
#include "QORDictionary.h"
#include "QORIAscendant.h"
#include "QORIContainer.h"
#include "QORIPersistStorage.h"
#include "QORISpecObject.h"
#include "QORMetaClass.h"
#include "QORTrace.h"
#include "om_guard.h"

using QORTrace::Operation;

// The identifiers are not const because QORCreateDocumentInterfaceMetaClass binds a GUID& to them
// and passes their addresses on.
GUID IID_QORIContainer = {
    0xB211CA6D, 0xDD4A, 0x4A23, {0xBA, 0xF2, 0x93, 0x82, 0x20, 0x65, 0xB9, 0x38}};
GUID IID_QORISpecObject = {
    0x0C473A75, 0x1596, 0x4E4D, {0x9F, 0x3B, 0xED, 0x11, 0x52, 0xAD, 0x94, 0xEB}};
GUID IID_QORIAscendant = {
    0x07E51CD6, 0x4558, 0x4724, {0x95, 0x0C, 0x66, 0xF0, 0x52, 0xA7, 0x00, 0xC8}};
GUID IID_QORIPersistStorage = {
    0x8021DC68, 0xCC76, 0x4306, {0xA2, 0x4E, 0x6F, 0x65, 0x71, 0x80, 0x22, 0x01}};

// Does not look for an existing entry: a second call would make a second metaclass. The static in
// MetaObject is what keeps it to one call for each interface.
QORMetaClass* QORCreateDocumentInterfaceMetaClass(GUID& iid, const char* name) {
  QORMetaClass* metaClass;
  {
    // Covers creation, dictionary entry and framework name as one step; the inner braces end it
    // before Register is called.
    om_guard guard;
    metaClass = new QORMetaClass(&iid, name, QORBaseUnknown::MetaObject(), nullptr,
                                 QORTypeOfClassInterface);
    AddDictionary(&iid, &CLSID_QORMetaClass, name, "MetaObject", QORPlatformFrameworkName,
                  metaClass, "QORBaseUnknown", nullptr, 1, 0, 2, nullptr);
    metaClass->SetFWname(QORPlatformFrameworkName);
  }
  QORFillDictionary::Register(iid, metaClass);
  return metaClass;
}

// Called for the side effect, so the results are dropped. Repeated calls, one for each QORDocument
// made, only find the statics already set.
void QOREnsureDocumentInterfaces() {
  QORIContainer::MetaObject();
  QORISpecObject::MetaObject();
  QORIAscendant::MetaObject();
  QORIPersistStorage::MetaObject();
}

// The special members and class-level queries of one document interface.
#define QOR_DEFINE_DOCUMENT_INTERFACE(Interface)                          \
  Interface::Interface() = default;                                       \
  Interface::Interface(const Interface& other) : QORBaseUnknown(other) {} \
  Interface& Interface::operator=(const Interface& other) {               \
    QORBaseUnknown::operator=(other);                                     \
    return *this;                                                         \
  }                                                                       \
  Interface::~Interface() = default;                                      \
  const GUID& Interface::ClassId() { return IID_##Interface; }            \
  QORMetaClass* Interface::MetaObject() {                                 \
    static QORMetaClass* const metaClass =                                \
        QORCreateDocumentInterfaceMetaClass(IID_##Interface, #Interface); \
    return metaClass;                                                     \
  }                                                                       \
  QOR_DEFINE_HANDLE_CAST(Interface)

// From the one argument QORIContainer come the type, the text "QORIContainer" and
// IID_QORIContainer, so the three cannot disagree. A further interface also needs its own
// ClassName below, which the macro leaves out, and a call in QOREnsureDocumentInterfaces.
QOR_DEFINE_DOCUMENT_INTERFACE(QORIContainer)
QOR_DEFINE_DOCUMENT_INTERFACE(QORISpecObject)
QOR_DEFINE_DOCUMENT_INTERFACE(QORIAscendant)
QOR_DEFINE_DOCUMENT_INTERFACE(QORIPersistStorage)

const char* QORIContainer::ClassName() {
  // Comes first, so when a test makes this operation raise, MetaObject is not reached.
  QORTrace::Enter(Operation::ContainerClassName);
  return MetaObject()->GetName();
}
const char* QORISpecObject::ClassName() { return MetaObject()->GetName(); }
const char* QORIAscendant::ClassName() { return MetaObject()->GetName(); }
const char* QORIPersistStorage::ClassName() { return MetaObject()->GetName(); }
