#ifndef ResultStore_h
#define ResultStore_h

// What earlier runs found, kept between runs. The run asks through this
// interface, so that its rules of what is kept and read are tested without
// a file (tests/inspect/RunTest.cpp); CachedResults.h is the real one, over
// the result cache.

#include "CacheStorage.h"
#include "ModuleInspection.h"
#include "ReportOutput.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ResultStore {
public:
  virtual ~ResultStore() = default;

  // What is known of a file.
  struct Known {
    std::optional<ModuleReport> report;  // none: the file exports no marker
  };

  // What Find reads of a report besides its verdict (the module's name and
  // its failure): no more than the run uses.
  enum class Detail {
    Verdict,        // nothing more; the run writes its sections as kept (Section)
    Registrations,  // the registrations of its tables and of the libraries
                    // loaded with it: what --check's rules read
    Whole,          // the whole report: --compare holds its tables to a baseline
  };

  // Hands `take` what the store holds of each of `files` as they are now,
  // when that is still true, with the file's index in `files`, each once:
  // each report marked cached, with what `detail` asks. Nothing is held
  // for the run meanwhile, in no particular order. Notes each file as it
  // is now: a result kept for it later is kept under that state, so that a
  // file changed meanwhile is inspected again next time. What is found is
  // served.
  using Take = std::function<void(std::size_t index, Known known)>;
  virtual void Find(const std::vector<std::string>& files, Detail detail, const Take& take) = 0;

  // Of the reports served, the registrations that answer `query` (as
  // FindRegistrations matches them), in their tables, by file: what a
  // warm --find reads in place of every report.
  virtual std::map<std::string, std::vector<RegistrationTable>> Registering(
      const std::string& query) = 0;

  // The section of the report served for `file` in `format`, as kept;
  // nothing when it cannot be had (a warning says why).
  virtual std::optional<ModuleSection> Section(const std::string& file, ReportFormat format) = 0;

  // Keeps what this run found of `file` (Find asked of it before), from
  // the file `inspected` as the inspection opened it, when it did: a file
  // replaced between Find and the inspection is not kept, so that a result
  // is never kept under the state of another file.
  virtual void Keep(const std::string& file, const Known& known,
                    const std::optional<FileIdentity>& inspected) = 0;

  // Writes what was kept. Raises std::exception when it cannot.
  virtual void Save() = 0;

  // Why the store, or something it holds, is not used, a line each, since
  // the last call.
  virtual std::vector<std::string> TakeWarnings() = 0;
};

#endif
