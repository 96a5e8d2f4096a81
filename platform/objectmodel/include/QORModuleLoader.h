#ifndef QORModuleLoader_h
#define QORModuleLoader_h

#include "GUID.h"
#include "QOROMModule.h"
#include "QORPlatformExport.h"

#include <string>
#include <vector>

class QORMetaClass;

// What one call of a registration entry did.
struct QORRegistrationRecord {
  QOROMRegistrationFunction function;
  QOROMModule* returned;  // what the entry returned
  // Every QORFillDictionary::Register call made during the entry.
  std::vector<std::pair<GUID, QORMetaClass*>> bindings;
};

// A module known to the platform.
struct QORModuleRecord {
  const QOROMModule* module;
  std::string file;  // the shared library holding the module's table
  const QOROMRegistrationFunction* first;
  const QOROMRegistrationFunction* last;
  bool registered;                                   // its entries have been run
  std::vector<QORRegistrationRecord> registrations;  // from the last run
};

// Loads modules as the application's process does. The platform runs a
// module's registration table only here, never from the module's own start-up.
class QOR_PLATFORM_API QORModuleLoader {
public:
  // Loads the shared library at `path` (the loader's own search applies to a
  // bare file name), then runs the registration of every module loaded so
  // far. Libraries stay mapped after Unload, since the dictionary keeps
  // pointers into them. Null, with the loader's message in `error`, on failure;
  // also when the library built a module object over a table range that is
  // null, reversed or not inside one loaded library, which is never walked.
  static void* Load(const std::string& path, std::string& error);

  // Calls, in table order, every non-null entry of every module whose table
  // has not run yet. Returns the number of entries called.
  static int RunRegistrations();

  // Runs the table of the module again, whether or not it ran before.
  static int RunRegistrationsOf(const QOROMModule* module);

  // Forgets the modules of `handle` and closes it; runs none of their code.
  static bool Unload(void* handle);

  // The modules known now, in the order they were constructed.
  static std::vector<QORModuleRecord> Modules();

  // Address of the symbol `name` of a loaded library, or null.
  static void* FindSymbol(void* handle, const char* name);
};

#endif
