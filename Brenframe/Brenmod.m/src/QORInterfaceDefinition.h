#ifndef QORInterfaceDefinition_h
#define QORInterfaceDefinition_h

// Inside the module: the definitions that every interface shares, written
// once. An interface's source says QOR_DEFINE_INTERFACE(Name, HANDLE) or
// QOR_DEFINE_INTERFACE(Name, NO_HANDLE); its identifier, and whether it has
// a handle, are in the one list of the interfaces (QORInterfaceList.h),
// with which the definition must agree.

#include "GUID.h"
#include "QORBaseUnknown_var.h"
#include "QORBrenmodModule.h"
#include "QORInterfaceList.h"
#include "QORMetaClass.h"
#include "QORRegistrationTable.h"

#include <atomic>
#include <cstdint>

namespace Brenmod {

// Never defined: QORMakeGUID calls it on malformed text, which makes the
// evaluation not a constant expression, so the build stops at the faulty
// identifier instead of compiling a silently wrong one.
void QORIdentifierTextIsMalformed();

// A GUID from its textual form, at compile time, so that identifiers are
// constant-initialised data and no code of ours sets them at load. The text
// is the standard form: 8-4-4-4-12 hexadecimal digits, either case.
constexpr GUID QORMakeGUID(const char (&text)[QORGUIDTextLength + 1]) {
  auto isSeparatorAt = [](int at) { return at == 8 || at == 13 || at == 18 || at == 23; };
  for (int at = 0; at < QORGUIDTextLength; ++at) {
    const char c = text[at];
    const bool isHexDigit =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (isSeparatorAt(at) ? c != '-' : !isHexDigit) QORIdentifierTextIsMalformed();
  }
  if (text[QORGUIDTextLength] != '\0') QORIdentifierTextIsMalformed();

  auto digit = [&text](int at) -> std::uint32_t {
    const char c = text[at];
    return static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  auto hex = [&digit](int at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 4 | digit(at + i);
    return value;
  };
  GUID id{
      hex(0, 8), static_cast<std::uint16_t>(hex(9, 4)), static_cast<std::uint16_t>(hex(14, 4)), {}};
  constexpr int kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<std::uint8_t>(hex(kByteAt[i], 2));
  return id;
}

// Creates the interface's metaclass under om_guard unless another thread
// did, and returns the one in `cache`. If a platform call raises, the cache
// stays empty and the exception passes on; the next call starts afresh.
QORMetaClass* QORCreateInterfaceMetaClass(std::atomic<QORMetaClass*>& cache, GUID& iid,
                                          const char* name);

// After the first creation: one acquire load and a test, no lock. The
// acquire pairs with the release store in the creation, so a caller that
// sees the pointer sees the finished metaclass.
inline QORMetaClass* QORInterfaceMetaClass(std::atomic<QORMetaClass*>& cache, GUID& iid,
                                           const char* name) {
  if (QORMetaClass* metaClass = cache.load(std::memory_order_acquire)) return metaClass;
  return QORCreateInterfaceMetaClass(cache, iid, name);
}

// Binds `iid` to `metaClass` in the dictionary, ignoring whether that
// succeeded, and returns the module object.
QOROMModule* QORRegisterInterface(const GUID& iid, QORMetaClass* metaClass);

// Each listed interface's row, by its name: what its definition takes from
// the list. An interface that is not listed has no row here.
namespace QORListedInterface {
#define QOR_LISTED_INTERFACE_ROW(Name, Identifier, Handle, Operations, First, Last) \
  struct Name {                                                                     \
    static constexpr char identifier[] = Identifier;                                \
    static constexpr bool hasHandle = QOR_INTERFACE_HAS_HANDLE(Handle);             \
  };
QOR_INTERFACE_LIST(QOR_LISTED_INTERFACE_ROW)
#undef QOR_LISTED_INTERFACE_ROW
}  // namespace QORListedInterface

}  // namespace Brenmod

#define QOR_DEFINE_SPECIAL_MEMBERS(Interface)                             \
  Interface::Interface() : QORBaseUnknown() {}                            \
  Interface::Interface(const Interface& other) : QORBaseUnknown(other) {} \
  Interface::Interface(Interface&& other) : QORBaseUnknown(other) {}      \
  Interface::~Interface() {}                                              \
  Interface& Interface::operator=(const Interface& other) {               \
    QORBaseUnknown::operator=(other);                                     \
    return *this;                                                         \
  }                                                                       \
  Interface& Interface::operator=(Interface&& other) {                    \
    QORBaseUnknown::operator=(other);                                     \
    return *this;                                                         \
  }

// The fast paths of MetaObject (13 bytes: load, test, branch, return) and
// ClassName (17: one load more) start where the compiler aligns a function,
// 16 bytes at most, so they may straddle a 32-byte fetch block; ClassName
// straddling one measured 13 % slower per call than the same path fetched in
// one block. Aligned to 32, neither straddles. ClassId's path, 8 bytes, never
// does.
#define QOR_FETCHED_IN_ONE_BLOCK [[gnu::aligned(32)]]

// ClassName and the registration reach the metaclass through a function of
// their own file, inlined, rather than through MetaObject: an exported
// function may be interposed, so a call of it from inside the module would go
// through the PLT, one indirect jump more on the hot path.
#define QOR_DEFINE_INTERFACE(Interface, Handle)                                                    \
  static_assert(                                                                                   \
      Brenmod::QORListedInterface::Interface::hasHandle == QOR_INTERFACE_HAS_HANDLE(Handle),       \
      #Interface ": the definition and QORInterfaceList.h differ on the handle");                  \
  namespace {                                                                                      \
  /* constexpr, so that malformed text stops the build (QORMakeGUID) */                            \
  constexpr GUID Interface##Identifier =                                                           \
      Brenmod::QORMakeGUID(Brenmod::QORListedInterface::Interface::identifier);                    \
  }                                                                                                \
  GUID IID_##Interface = Interface##Identifier;                                                    \
  namespace {                                                                                      \
  std::atomic<QORMetaClass*> Interface##MetaClass{nullptr};                                        \
  constexpr char Interface##Name[] = #Interface;                                                   \
  QORMetaClass* Interface##EnsuredMetaClass() {                                                    \
    return Brenmod::QORInterfaceMetaClass(Interface##MetaClass, IID_##Interface, Interface##Name); \
  }                                                                                                \
  }                                                                                                \
  QOR_DEFINE_SPECIAL_MEMBERS(Interface)                                                            \
  const GUID& Interface::ClassId() { return IID_##Interface; }                                     \
  QOR_FETCHED_IN_ONE_BLOCK QORMetaClass* Interface::MetaObject() {                                 \
    return Interface##EnsuredMetaClass();                                                          \
  }                                                                                                \
  QOR_FETCHED_IN_ONE_BLOCK const char* Interface::ClassName() {                                    \
    return Interface##EnsuredMetaClass()->GetName();                                               \
  }                                                                                                \
  namespace Brenmod {                                                                              \
  QOROMModule* QORRegister_##Interface() {                                                         \
    return QORRegisterInterface(IID_##Interface, Interface##EnsuredMetaClass());                   \
  }                                                                                                \
  namespace {                                                                                      \
  QOR_REGISTRATION_ENTRY(Interface, QORRegister_##Interface)                                       \
  }                                                                                                \
  }                                                                                                \
  QOR_IF_HANDLE(Handle, (QOR_DEFINE_HANDLE_CAST(Interface)))

#endif
