#ifndef QORInterfaceModule_h
#define QORInterfaceModule_h

/// @file
/// What makes a shared library that defines interfaces one of the
/// platform's modules, from its one list of interfaces: the registration
/// table, the module object over it and the marker. One source of the
/// module writes, after the header of its list,
///
///     QOR_DEFINE_INTERFACE_MODULE(Notemod, NOTEMOD_INTERFACE_LIST);
///
/// See @ref interface_definition.

#include "QORInterfaceDefinition.h"
#include "QOROMModule.h"
#include "QOROMModuleDefinition.h"

#include <new>

/// The init_priority of the initialiser that constructs the module object.
/// The loader runs the initialisers of a library in ascending order of
/// priority, and those without one after all of them, whatever the order of
/// the objects on the link line; so the module object is there before any
/// other initialiser of the module runs. A module that orders initialisers
/// of its own gives them numbers above this one.
#define QOR_MODULE_OBJECT_LOAD_ORDER 1000

/// @cond QOR_DEFINITION_INTERNALS
// The table's section, kept whether or not anything names the table. The
// table is aligned as a pointer, no more: the compiler would align so
// large an array to 32, and a PE object pads a section to its alignment.
#define QOR_REGISTRATION_TABLE_SECTION __attribute__((section("zukom"), used))
#define QOR_REGISTRATION_TABLE_ENTRY(...) QOR_REGISTRATION_TABLE_ENTRY_(__VA_ARGS__, )
#define QOR_REGISTRATION_TABLE_ENTRY_(Name, ...) QORRegister_##Name,

namespace QORDefinitionDetail {

// The value of the initialiser that constructs the module object. Both
// compilers accept init_priority only on objects of class type; this one is
// trivially destructible, so that no exit-time action is registered.
struct ModuleConstructed {
  bool value;
};

}  // namespace QORDefinitionDetail
/// @endcond

/// Defines the registration table of the module `Module` over the
/// registration functions of `List`, the list of its interfaces
/// (QOR_DECLARE_INTERFACE_MODULE), the module object over the table, and the
/// marker `ORVANTEC_VORTA_INTERNAL_<Module>`. Use once, at namespace scope,
/// in one source of the module.
///
/// - The table: a null end mark, each interface's registration function in
///   the order of the list, and a null end mark; constant, alone in the
///   section "zukom". On ELF, linking the CMake target
///   `Brenframe::InterfaceDefinition` (or the linker script that Brenmod.pc
///   names as `registration_table_script`) places that section where the
///   loader makes it read-only once it has relocated the entries, as the
///   inspection tool expects of a table in that section.
/// - The module object: a QOROMModule over the table's two end marks,
///   constructed when the library is loaded, first of the module's
///   initialisers (QOR_MODULE_OBJECT_LOAD_ORDER), in static storage whose
///   address `Module::QORModuleObject()` gives from the load on, so that a
///   registration may run at any time. It is never destroyed: no exit-time
///   action of the module's runs when the library is unloaded.
/// - The marker: a function of C linkage, exported, without arguments,
///   answering 1, by which the platform's tools tell a module from any other
///   library.
#define QOR_DEFINE_INTERFACE_MODULE(Module, List)                                               \
  namespace Module {                                                                            \
  namespace {                                                                                   \
  alignas(QOROMRegistrationFunction)                                                            \
      QOR_REGISTRATION_TABLE_SECTION const QOROMRegistrationFunction QORRegistrationTable[] = { \
          nullptr, List(QOR_REGISTRATION_TABLE_ENTRY) nullptr};                                 \
  static_assert(sizeof QORRegistrationTable / sizeof QORRegistrationTable[0] ==                 \
                    QORInterfaceCount + 2,                                                      \
                "the table's list is not the one that " #Module " was declared with");          \
  alignas(QOROMModule) unsigned char QORModuleStorage[sizeof(QOROMModule)];                     \
  /* The descriptor is a temporary that lives for this one expression. */                       \
  [[maybe_unused]] const QORDefinitionDetail::ModuleConstructed QORModuleConstructed            \
      __attribute__((init_priority(QOR_MODULE_OBJECT_LOAD_ORDER))) = {                          \
          (new (QORModuleStorage) QOROMModule(QOROMModuleInfo{                                  \
               &QORRegistrationTable[0], &QORRegistrationTable[QORInterfaceCount + 1]}),        \
           true)};                                                                              \
  }                                                                                             \
  }                                                                                             \
  QOROMModule* Module::QORModuleObject() {                                                      \
    return reinterpret_cast<QOROMModule*>(Module::QORModuleStorage);                            \
  }                                                                                             \
  extern "C" QOR_MODULE_EXPORT int ORVANTEC_VORTA_INTERNAL_##Module() { return 1; }             \
  static_assert(true, "QOR_DEFINE_INTERFACE_MODULE ends with a semicolon")

#endif
