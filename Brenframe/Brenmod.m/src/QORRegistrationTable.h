#ifndef QORRegistrationTable_h
#define QORRegistrationTable_h

// Inside the module: how the registration table comes together.
//
// The table is 14 pointers alone in the section "zukom": a null end mark,
// the twelve interfaces' registration functions in ascending byte order of
// the interface names, and a null end mark. It is constant.
//
// ELF: one array, defined in QORBrenmodModule.cpp.
//
// PE: section groups. The linker gathers the sections "zukom$<suffix>" of
// all objects into one image section "zukom", sorted by suffix, whatever
// the order of the objects on the link line. QORBrenmodModule.cpp puts the
// end marks into "zukom$a" and "zukom$z"; each interface's definition puts
// its own entry into "zukom$m<interface name>", so the entries sort as the
// names do. Every piece is one pointer with pointer alignment, so the pieces
// abut and the marks are 13 entries apart.

#include "QOROMModule.h"

#if defined(_WIN32)

#define QOR_REGISTRATION_SECTION(suffix) __attribute__((section("zukom$" suffix), used))

#define QOR_REGISTRATION_ENTRY(Interface)                                                 \
  namespace {                                                                             \
  QOR_REGISTRATION_SECTION("m" #Interface)                                                \
  const QOROMRegistrationFunction Interface##RegistrationEntry = QORRegister_##Interface; \
  }

#else

#define QOR_REGISTRATION_ENTRY(Interface)

#endif

#endif
