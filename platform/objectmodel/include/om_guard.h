#ifndef om_guard_h
#define om_guard_h

#include "QORPlatformExport.h"

// The platform's process-wide scoped guard. It is re-entrant: its holder may
// construct it again, and may call every platform operation, among them the
// ones that create and enter metaclasses.
class QOR_PLATFORM_API om_guard {
public:
  om_guard();
  ~om_guard();
  om_guard(const om_guard&) = delete;
  om_guard& operator=(const om_guard&) = delete;
};

#endif
