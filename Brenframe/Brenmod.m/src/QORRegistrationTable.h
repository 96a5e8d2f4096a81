#ifndef QORRegistrationTable_h
#define QORRegistrationTable_h

// Inside the module: how the registration table comes together.
//
// The table is 14 pointers alone in the section "zukom": a null end mark,
// the twelve interfaces' registration functions in ascending byte order of
// the interface names, and a null end mark. It is constant.
//
// Each piece is one pointer in an input section of its own: the end marks in
// "zukom$a" and "zukom$z" (QORBrenmodModule.cpp), each interface's entry in
// "zukom$m<interface name>", placed by the interface's own definition. The
// linker gathers the pieces of all objects into the one output section
// "zukom", sorted by input section name, whatever the order of the objects
// on the link line, so the entries sort as the interface names do. On PE the
// linker's section groups do that; on ELF the linker script zukom.ld beside
// this folder asks for it. Every piece has pointer size and alignment, so
// the pieces abut and the marks are 13 entries apart.

#include "QOROMModule.h"

#define QOR_REGISTRATION_SECTION(suffix) __attribute__((section("zukom$" suffix), used))

// `Register` is the interface's registration function.
#define QOR_REGISTRATION_ENTRY(Interface, Register) \
  QOR_REGISTRATION_SECTION("m" #Interface)          \
  const QOROMRegistrationFunction Interface##RegistrationEntry = Register;

#endif
