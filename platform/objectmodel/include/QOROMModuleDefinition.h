#ifndef QOROMModuleDefinition_h
#define QOROMModuleDefinition_h

// What makes a shared library one of the platform's modules, in two lines of
// its own sources:
//
//   QOR_DECLARE_MODULE(OtherModule);
//   ... the registration functions, each returning OtherModuleModuleObject() ...
//   QOR_DEFINE_MODULE(OtherModule, RegisterDrawingSheet, ...);
//
// QOR_DEFINE_MODULE defines the module's registration table (a null end
// mark, the functions given, in their order, and a null end mark), the one
// module object over it, built when the library is loaded, and the marker
// export ORVANTEC_VORTA_INTERNAL_<Module>: a function of C linkage, without
// arguments, answering 1, by which the platform's tools tell a module from
// any other library. The module object is never destroyed, so no exit-time
// action of the module's runs when the library is unloaded.
//
// A registration function binds what the module itself defines (its own
// interfaces and classes, each identifier to its metaclass, with
// QORFillDictionary::Register) and returns the module object. A module never
// registers another module's interface: the identifier would then have two
// owners, which an installation-wide check reports as a collision.

#include "QOROMModule.h"

#include <new>

// Marks what a module exports; everything else stays hidden (with
// -fvisibility=hidden or on Windows).
#if defined(_WIN32)
#define QOR_MODULE_EXPORT __declspec(dllexport)
#else
#define QOR_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// Declares `<Module>ModuleObject()`, which gives the module object, so that
// the registration functions, defined before the table, can return it.
#define QOR_DECLARE_MODULE(Module) QOROMModule* Module##ModuleObject()

// The table over the registration functions given, the module object and
// the marker (see above). Use it once per module, at namespace scope, after
// the functions.
#define QOR_DEFINE_MODULE(Module, ...)                                                           \
  namespace {                                                                                    \
  const QOROMRegistrationFunction Module##RegistrationTable[] = {nullptr, __VA_ARGS__, nullptr}; \
  constexpr const QOROMRegistrationFunction* Module##TableEnd =                                  \
      Module##RegistrationTable +                                                                \
      sizeof Module##RegistrationTable / sizeof Module##RegistrationTable[0] - 1;                \
  /* Raw storage, constructed in place and never destroyed. */                                   \
  alignas(QOROMModule) unsigned char Module##ModuleStorage[sizeof(QOROMModule)];                 \
  [[maybe_unused]] const bool Module##ModuleBuilt =                                              \
      (new (Module##ModuleStorage)                                                               \
           QOROMModule(QOROMModuleInfo{Module##RegistrationTable, Module##TableEnd}),            \
       true);                                                                                    \
  }                                                                                              \
  QOROMModule* Module##ModuleObject() {                                                          \
    return std::launder(reinterpret_cast<QOROMModule*>(Module##ModuleStorage));                  \
  }                                                                                              \
  extern "C" QOR_MODULE_EXPORT int ORVANTEC_VORTA_INTERNAL_##Module() { return 1; }              \
  static_assert(true, "QOR_DEFINE_MODULE ends with a semicolon")

#endif
