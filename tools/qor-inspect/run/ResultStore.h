#ifndef ResultStore_h
#define ResultStore_h

// What earlier runs found, kept between runs. The run asks through this
// interface, so that its rules of what is kept are tested without a file
// (tests/inspect/RunTest.cpp); CachedResults.h is the real one, over the
// result cache.

#include "ModuleInspection.h"

#include <optional>
#include <string>

class ResultStore {
public:
  virtual ~ResultStore() = default;

  // What is known of a file.
  struct Known {
    std::optional<ModuleReport> report;  // none: the file exports no marker
  };

  // What the store holds of `file` as it is now, when that is still true.
  // Notes the file as it is now: a result kept for it later is kept under
  // that state, so that a file changed meanwhile is inspected again next
  // time.
  virtual std::optional<Known> Find(const std::string& file) = 0;

  // Keeps what this run found of `file` (Find asked of it before).
  virtual void Keep(const std::string& file, const Known& known) = 0;

  // Writes what was kept. Raises SystemError when it cannot.
  virtual void Save() = 0;

  // Why the store could not be used, once, or nothing.
  virtual std::optional<std::string> TakeWarning() = 0;
};

#endif
