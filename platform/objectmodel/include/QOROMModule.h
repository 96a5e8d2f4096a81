#ifndef QOROMModule_h
#define QOROMModule_h

#include "QORPlatformExport.h"

class QOROMModule;

// An entry of a module's registration table: binds some interfaces and
// returns the module's object.
using QOROMRegistrationFunction = QOROMModule* (*)();

// Describes a module's registration table: the addresses of its first and
// last entries, both included. Null entries are end marks, never called.
struct QOROMModuleInfo {
  const QOROMRegistrationFunction* first;
  const QOROMRegistrationFunction* last;
};

// A module's presence in the platform. Constructing it (from the module's
// static initialisers) records the table; the platform calls the entries
// later, from QORModuleLoader::RunRegistrations.
class QOR_PLATFORM_API QOROMModule {
public:
  // Copies the range out of `info`; the table itself must stay unchanged
  // while the module is loaded.
  explicit QOROMModule(const QOROMModuleInfo& info);
  ~QOROMModule();
  QOROMModule(const QOROMModule&) = delete;
  QOROMModule& operator=(const QOROMModule&) = delete;

  const QOROMRegistrationFunction* First() const { return first_; }
  const QOROMRegistrationFunction* Last() const { return last_; }

private:
  const QOROMRegistrationFunction* first_;
  const QOROMRegistrationFunction* last_;
};

#endif
