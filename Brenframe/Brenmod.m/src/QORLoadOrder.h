#ifndef QORLoadOrder_h
#define QORLoadOrder_h

// Inside the module: the order of its static initialisers at load.
//
// The module object is constructed first; then the six dimension switches
// are captured, in their fixed order. The language orders initialisers
// only within one source file, and the order across files that the link line
// happens to give is no guarantee. So every initialiser of the module carries
// a GCC/Clang init_priority from the list below: the compiler puts it into a
// section ".init_array.<priority>", the linker sorts those sections by
// priority ahead of all unprioritised initialisers, and the loader runs them
// in ascending order, whatever the order of the objects on the link line.
// Each capture has a priority of its own, so that their order does not rest
// on how a compiler groups initialisers of equal priority either.
//
// Both compilers accept init_priority only on objects of class type, so each
// initialised value is wrapped in QORLoadTimeValue: an aggregate of one
// member, trivially destructible, so that no exit-time action is registered.

#include "QORInterfaceModule.h"

#define QOR_LOAD_ORDER(priority) __attribute__((init_priority(priority)))

// The module object's (QORBrenmodModule.cpp) is the interface module's,
// QOR_MODULE_OBJECT_LOAD_ORDER; the six captures of QORNewDimActivation.cpp
// come after it, in their order.
#define QOR_LOAD_ORDER_QOR_NOV4CONT (QOR_MODULE_OBJECT_LOAD_ORDER + 1)
#define QOR_LOAD_ORDER_QOR_NEWDIM (QOR_MODULE_OBJECT_LOAD_ORDER + 2)
#define QOR_LOAD_ORDER_QOR_NEW_PLUS_OLD (QOR_MODULE_OBJECT_LOAD_ORDER + 3)
#define QOR_LOAD_ORDER_DIM_NO_LDRLDC (QOR_MODULE_OBJECT_LOAD_ORDER + 4)
#define QOR_LOAD_ORDER_QOR_DIM_SLOPE (QOR_MODULE_OBJECT_LOAD_ORDER + 5)
#define QOR_LOAD_ORDER_QOR_DIM_DEPTH (QOR_MODULE_OBJECT_LOAD_ORDER + 6)

namespace Brenmod {

// A value set by one of the module's static initialisers.
template <typename T>
struct QORLoadTimeValue {
  T value;
};

}  // namespace Brenmod

#endif
