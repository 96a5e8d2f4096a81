#ifndef QORIContainer_h
#define QORIContainer_h

#include "QORPlatformInterface.h"

// The platform names its member list so, reserved prefix and all.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
class _SEQUENCE_QORBaseUnknown_ptr;

extern QOR_PLATFORM_API GUID IID_QORIContainer;

// A container of the document: it holds members (other containers,
// features, any component) in an order of its own. Its ClassName() is
// traced as ContainerClassName, so that a test can make it raise.
class QOR_PLATFORM_API QORIContainer : public QORBaseUnknown {
  QOR_DECLARE_PLATFORM_INTERFACE(QORIContainer)

  // Appends to `members`, in the container's listing order, every member
  // that answers the interface registered under `interfaceName`, as that
  // interface and with one reference for the caller, and every null entry of
  // the listing, as null. Members that do not answer it are left out, and so
  // is every non-null member when the name is not a registered interface.
  // Returns the number of entries appended. If it raises, it has appended
  // nothing and kept no reference.
  virtual int ListMembersByInterface(const char* interfaceName,
                                     _SEQUENCE_QORBaseUnknown_ptr& members) = 0;
};

QOR_DECLARE_HANDLE(QORIContainer, QOR_PLATFORM_API);

#endif
