#ifndef QORInterfaceDefinition_h
#define QORInterfaceDefinition_h

/**
 * @file
 * Defining the interfaces of a module's own, the way Brenmod defines its
 * twelve: each interface's identifier, its metaclass created on first use
 * and entered into the dictionary, its registration function and, where it
 * has one, its handle cast. QORInterfaceModule.h adds the registration
 * table, the module object and the marker; @ref interface_definition shows
 * a whole module.
 *
 * A module writes the list of its interfaces once, in a header of its own,
 * as an X-macro whose entries begin with three columns, and declares itself
 * from it:
 *
 * @code
 * #define NOTEMOD_INTERFACE_LIST(X)                                     \
 *   X(QORINoteAnchor, "8F55657B-1EE3-4117-945F-A2C5032A9D98", NO_HANDLE) \
 *   X(QORINoteText, "47ED855B-3F54-486C-80D7-2F130392C530", HANDLE)
 * QOR_DECLARE_INTERFACE_MODULE(Notemod, "Noteframe", NOTEMOD_INTERFACE_LIST);
 * @endcode
 *
 * Each interface is then defined in a source of its own, after its header:
 *
 * @code
 * QOR_DEFINE_INTERFACE(Notemod, QORINoteText, HANDLE);
 * @endcode
 *
 * The interfaces are classes of the global namespace, each declared with
 * QOR_DECLARE_INTERFACE beside its exported identifier `IID_<Name>`. The
 * example module `interface-module`, installed with the guide, is this
 * module, Notemod, whole.
 */

#include "GUID.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QOROMModule.h"
#include "om_guard.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

/// @name The Handle column of an interface list
/// `HANDLE` when the interface has a `<Name>_var` handle, whose cast the
/// definition then defines; `NO_HANDLE` when it has none.
/// @{

/// Whether `Handle` says HANDLE, as a constant expression.
#define QOR_INTERFACE_HAS_HANDLE(Handle) QOR_INTERFACE_HAS_HANDLE_##Handle
/// `Then` for an interface with a handle, nothing otherwise:
/// QOR_IF_HANDLE(Handle, (tokens)) gives the tokens without their parentheses.
#define QOR_IF_HANDLE(Handle, Then) QOR_IF_HANDLE_##Handle Then
/// @}

/// @cond QOR_DEFINITION_INTERNALS
#define QOR_INTERFACE_HAS_HANDLE_HANDLE true
#define QOR_INTERFACE_HAS_HANDLE_NO_HANDLE false
#define QOR_IF_HANDLE_HANDLE(...) __VA_ARGS__
#define QOR_IF_HANDLE_NO_HANDLE(...)

// What the macros define for a module's own use only: hidden from other
// modules also where a module does not hide by default. A DLL exports only
// what is marked for export.
#if defined(_WIN32)
#define QOR_DEFINITION_HIDDEN
#else
#define QOR_DEFINITION_HIDDEN __attribute__((visibility("hidden")))
#endif

namespace QORDefinitionDetail {

// Never defined: QORMakeGUID calls it on malformed text, which makes the
// evaluation not a constant expression, so the build stops at the faulty
// identifier instead of compiling a silently wrong one.
void IdentifierTextIsMalformed();

}  // namespace QORDefinitionDetail
/// @endcond

/// A GUID from its textual form, at compile time: 8-4-4-4-12 hexadecimal
/// digits, either case, without braces. Used in a constant expression,
/// malformed text does not compile; so an identifier is constant-initialised
/// data, which no code sets at load.
constexpr GUID QORMakeGUID(const char (&text)[QORGUIDTextLength + 1]) {
  auto isSeparatorAt = [](int at) { return at == 8 || at == 13 || at == 18 || at == 23; };
  for (int at = 0; at < QORGUIDTextLength; ++at) {
    const char c = text[at];
    const bool isHexDigit =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (isSeparatorAt(at) ? c != '-' : !isHexDigit)
      QORDefinitionDetail::IdentifierTextIsMalformed();
  }
  if (text[QORGUIDTextLength] != '\0') QORDefinitionDetail::IdentifierTextIsMalformed();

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

/// @cond QOR_DEFINITION_INTERNALS
namespace QORDefinitionDetail {

// QORMetaClass's own operator new, which may also yield null without raising.
// A compiler takes an allocation function declared as raising to never return
// null, and drops the caller's test of its result. Called through a volatile
// pointer, the callee is unknown to the optimiser whatever its declaration
// says, so the test stays in every build; one indirect call on a path taken
// once per interface.
QOR_DEFINITION_HIDDEN inline void* AllocateMetaClass() {
  void* (*const volatile allocate)(std::size_t) = &QORMetaClass::operator new;
  return allocate(sizeof(QORMetaClass));
}

// Creates the interface's metaclass under om_guard unless another thread
// did, and returns the one in `cache`. If a platform call raises, the cache
// stays empty and the exception passes on; the next call starts afresh.
// Never inlined: it is the path taken once, and the callers' fast paths stay
// a load, a test and a return.
[[gnu::noinline]] QOR_DEFINITION_HIDDEN inline QORMetaClass* CreateInterfaceMetaClass(
    std::atomic<QORMetaClass*>& cache, const GUID& iid, const char* name, const char* framework) {
  om_guard guard;
  // Another thread may have finished the creation while this one waited.
  if (QORMetaClass* existing = cache.load(std::memory_order_acquire)) return existing;

  void* memory = AllocateMetaClass();
  if (!memory) throw std::bad_alloc();
  QORMetaClass* metaClass;
  try {
    QORMetaClass* parent = QORBaseUnknown::MetaObject();
    metaClass = ::new (memory) QORMetaClass(&iid, name, parent, nullptr, QORTypeOfClassInterface);
  } catch (...) {
    QORMetaClass::operator delete(memory);
    throw;
  }
  // From here a failure leaves the built metaclass unused rather than
  // deleted: the dictionary may already point at it. The entry's arguments
  // are explained in the guide (using.md, "The dictionary entry").
  AddDictionary(&iid, &CLSID_QORMetaClass, name, "MetaObject", nullptr, metaClass, nullptr, nullptr,
                1, 0, 2, nullptr);
  metaClass->SetFWname(framework);
  cache.store(metaClass, std::memory_order_release);
  return metaClass;
}

// After the first creation: one acquire load and a test, no lock. The
// acquire pairs with the release store in the creation, so a caller that
// sees the pointer sees the finished metaclass.
QOR_DEFINITION_HIDDEN inline QORMetaClass* InterfaceMetaClass(std::atomic<QORMetaClass*>& cache,
                                                              const GUID& iid, const char* name,
                                                              const char* framework) {
  if (QORMetaClass* metaClass = cache.load(std::memory_order_acquire)) return metaClass;
  return CreateInterfaceMetaClass(cache, iid, name, framework);
}

}  // namespace QORDefinitionDetail

// An entry's columns after the third, if any, are the module's own. The
// empty argument added at the end lets an entry of exactly three columns
// meet a macro that takes more.
#define QOR_LISTED_INTERFACE_ROW(...) QOR_LISTED_INTERFACE_ROW_(__VA_ARGS__, )
#define QOR_LISTED_INTERFACE_ROW_(Name, Identifier, Handle, ...)        \
  struct QOR_DEFINITION_HIDDEN Name {                                   \
    static constexpr char identifier[] = Identifier;                    \
    static constexpr bool hasHandle = QOR_INTERFACE_HAS_HANDLE(Handle); \
  };
#define QOR_LISTED_REGISTRATION(...) QOR_LISTED_REGISTRATION_(__VA_ARGS__, )
#define QOR_LISTED_REGISTRATION_(Name, ...) QOR_DEFINITION_HIDDEN QOROMModule* QORRegister_##Name();
#define QOR_LISTED_COUNT(...) +1
/// @endcond

/// Declares, in the namespace `Module`, what the definitions of the
/// module's interfaces and its table take from `List`, the module's one list
/// of its interfaces: each interface's identifier and handle
/// (`Module::QORListedInterface::<Name>`), its registration function
/// (`Module::QORRegister_<Name>`), the number of interfaces
/// (`Module::QORInterfaceCount`), the module object
/// (`Module::QORModuleObject()`) and `Framework`, the name of the framework
/// that the module belongs to, which every metaclass of the module carries.
///
/// `List(X)` calls X once per interface, in the order of the registration
/// table, as X(Name, Identifier, Handle, ...): the interface's name; its
/// identifier's text, as QORMakeGUID reads it; HANDLE or NO_HANDLE. Further
/// columns are the module's own. Use once, at namespace scope, in the header
/// of the list, after it.
#define QOR_DECLARE_INTERFACE_MODULE(Module, Framework, List)                                      \
  namespace Module {                                                                               \
  namespace QORListedInterface {                                                                   \
  List(QOR_LISTED_INTERFACE_ROW)                                                                   \
  }                                                                                                \
  QOR_DEFINITION_HIDDEN inline constexpr char QORFrameworkName[] = Framework;                      \
  QOR_DEFINITION_HIDDEN inline constexpr std::size_t QORInterfaceCount = 0 List(QOR_LISTED_COUNT); \
  QOR_DEFINITION_HIDDEN QOROMModule* QORModuleObject();                                            \
  List(QOR_LISTED_REGISTRATION)                                                                    \
  }                                                                                                \
  static_assert(true, "QOR_DECLARE_INTERFACE_MODULE ends with a semicolon")

/// Defines the constructors, destructor and assignments that
/// QOR_DECLARE_SPECIAL_MEMBERS declares: each builds or assigns the
/// QORBaseUnknown part only, copy and move alike. QOR_DEFINE_INTERFACE
/// includes them; alone, they define an abstract base that is no interface
/// of the dictionary (QORIDftDittoVisuBase).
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
  }                                                                       \
  static_assert(true, "QOR_DEFINE_SPECIAL_MEMBERS ends with a semicolon")

/// @cond QOR_DEFINITION_INTERNALS
// The fast paths of MetaObject (13 bytes: load, test, branch, return) and
// ClassName (17: one load more) start where the compiler aligns a function,
// 16 bytes at most, so they may straddle a 32-byte fetch block; ClassName
// straddling one measured 13 % slower per call than the same path fetched in
// one block. Aligned to 32, neither straddles. ClassId's path, 8 bytes, never
// does.
#define QOR_FETCHED_IN_ONE_BLOCK [[gnu::aligned(32)]]
/// @endcond

/// Defines the interface `Interface` of the module `Module`, whose list
/// (QOR_DECLARE_INTERFACE_MODULE) gives its identifier; `Handle` repeats the
/// list's HANDLE or NO_HANDLE, and the build stops where the two differ or
/// the list lacks the interface. Use once, at namespace scope, in a source
/// of the module after the interface's header. It defines:
/// - `IID_<Interface>`, the identifier from the list, constant-initialised;
/// - the special members (QOR_DEFINE_SPECIAL_MEMBERS);
/// - `ClassId()`, which gives `IID_<Interface>` itself and creates nothing;
/// - `MetaObject()` and `ClassName()`, which create the metaclass on their
///   first call, or take the one already made, and after that take no lock;
/// - the registration function `Module::QORRegister_<Interface>`, for the
///   module's table: it makes sure that the metaclass exists, binds the
///   identifier to it with QORFillDictionary::Register, whose answer it does
///   not use, and returns the module object;
/// - with HANDLE, the cast of `<Interface>_var` (QOR_DEFINE_HANDLE_CAST).
///
/// The metaclass is made once per process by whichever comes first of
/// MetaObject(), ClassName() and the registration, under om_guard: a
/// QORMetaClass of the interface's identifier and name, with
/// QORBaseUnknown's metaclass as parent and the kind
/// QORTypeOfClassInterface (8), entered into the dictionary under the
/// interface's name (@ref interface_definition; the guide explains the
/// entry's twelve arguments), then named with the module's framework. If a
/// platform call raises meanwhile, the exception reaches the caller, nothing
/// is kept, and the next call creates the metaclass afresh.
//
// ClassName and the registration reach the metaclass through a function of
// their own file, inlined, rather than through MetaObject: an exported
// function may be interposed, so a call of it from inside the module would
// go through the PLT, one indirect jump more on the hot path.
#define QOR_DEFINE_INTERFACE(Module, Interface, Handle)                                        \
  static_assert(                                                                               \
      Module::QORListedInterface::Interface::hasHandle == QOR_INTERFACE_HAS_HANDLE(Handle),    \
      #Interface ": the definition and the list of " #Module                                   \
                 "'s interfaces differ on the handle");                                        \
  namespace {                                                                                  \
  /* constexpr, so that malformed text stops the build (QORMakeGUID) */                        \
  constexpr GUID Interface##Identifier =                                                       \
      QORMakeGUID(Module::QORListedInterface::Interface::identifier);                          \
  }                                                                                            \
  GUID IID_##Interface = Interface##Identifier;                                                \
  namespace {                                                                                  \
  std::atomic<QORMetaClass*> Interface##MetaClass{nullptr};                                    \
  constexpr char Interface##Name[] = #Interface;                                               \
  QORMetaClass* Interface##EnsuredMetaClass() {                                                \
    return QORDefinitionDetail::InterfaceMetaClass(Interface##MetaClass, IID_##Interface,      \
                                                   Interface##Name, Module::QORFrameworkName); \
  }                                                                                            \
  }                                                                                            \
  QOR_DEFINE_SPECIAL_MEMBERS(Interface);                                                       \
  const GUID& Interface::ClassId() { return IID_##Interface; }                                 \
  QOR_FETCHED_IN_ONE_BLOCK QORMetaClass* Interface::MetaObject() {                             \
    return Interface##EnsuredMetaClass();                                                      \
  }                                                                                            \
  QOR_FETCHED_IN_ONE_BLOCK const char* Interface::ClassName() {                                \
    return Interface##EnsuredMetaClass()->GetName();                                           \
  }                                                                                            \
  QOROMModule* Module::QORRegister_##Interface() {                                             \
    QORFillDictionary::Register(IID_##Interface, Interface##EnsuredMetaClass());               \
    return Module::QORModuleObject();                                                          \
  }                                                                                            \
  QOR_IF_HANDLE(Handle, (QOR_DEFINE_HANDLE_CAST(Interface)))                                   \
  static_assert(true, "QOR_DEFINE_INTERFACE ends with a semicolon")

#endif
