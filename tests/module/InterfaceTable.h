#ifndef InterfaceTable_h
#define InterfaceTable_h

// The module's interfaces in registration-table order, from the one list of
// them (QORInterfaceList.h): what the tests expect of each, as plain data
// that needs no symbol of the module.

#include "QORInterfaceList.h"

#include <cstddef>
#include <iterator>

struct InterfaceFacts {
  const char* name;
  const char* identifier;  // textual form
  int ownOperations;
  bool hasHandle;
};

#define INTERFACE_FACTS(Name, Identifier, Handle, Operations, First, Last) \
  {#Name, Identifier, Operations, QOR_INTERFACE_HAS_HANDLE(Handle)},
inline constexpr InterfaceFacts kInterfaceTable[] = {QOR_INTERFACE_LIST(INTERFACE_FACTS)};
#undef INTERFACE_FACTS

// How many interfaces the module registers, and the entries of its
// registration table: one each, between the two null end marks.
inline constexpr std::size_t kInterfaceCount = std::size(kInterfaceTable);
inline constexpr std::size_t kTableEntries = kInterfaceCount + 2;

namespace InterfaceTableCheck {

constexpr bool NameBefore(const char* left, const char* right) {
  for (; *left && *left == *right; ++left, ++right) {
  }
  return static_cast<unsigned char>(*left) < static_cast<unsigned char>(*right);
}

constexpr bool InTableOrder() {
  for (std::size_t i = 1; i < kInterfaceCount; ++i)
    if (!NameBefore(kInterfaceTable[i - 1].name, kInterfaceTable[i].name)) return false;
  return true;
}

}  // namespace InterfaceTableCheck

static_assert(InterfaceTableCheck::InTableOrder(),
              "QORInterfaceList.h must list the interfaces in ascending byte order of the names");
#ifdef BRENMOD_LISTED_INTERFACES
static_assert(kInterfaceCount == BRENMOD_LISTED_INTERFACES,
              "the build's reader of QORInterfaceList.h counts another number of interfaces");
#endif

#endif
