#include "QORInterfaceMocks.h"

#include "QORInterfaceList.h"

// Out of line, the mock machinery is compiled here once rather than in every
// test that makes a mock: one mock for every interface of the module's list,
// so that an interface without its mock does not compile.
#define QOR_DEFINE_MOCK(Interface, Identifier, Handle, Operations, First, Last) \
  Interface##Mock::Interface##Mock() = default;                                 \
  Interface##Mock::~Interface##Mock() = default;

QOR_INTERFACE_LIST(QOR_DEFINE_MOCK)
