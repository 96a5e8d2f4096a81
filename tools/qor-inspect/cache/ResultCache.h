#ifndef ResultCache_h
#define ResultCache_h

// The results of earlier inspections, kept between runs in an SQLite
// database, so that a module whose file and libraries have not changed,
// under the same key (CacheKey.h), is not loaded again: neither a module
// that was inspected nor one that crashed, hung or ended its inspection.
// One row a module's file and key holds its verdict, the identities it
// rests on, its registrations (what --find and --check read) and its
// sections of the report as written (what a warm run prints), so that a
// run reads only what it uses. docs/qor-inspect-cache.md describes it.
//
// The file is outside input: anybody who can write it could have put
// anything there. What is read is held to the rules of a child's report
// (ReportValidity.h) and a section to what the writers write; a row that
// fails is not used, and a file that is damaged, no database of this
// tool's or of another version is made anew in place.

#include "CacheStorage.h"
#include "ModuleInspection.h"
#include "ReportOutput.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Database;

// The cache file: QOR_INSPECT_CACHE when set (empty turns the cache off),
// else results.sqlite in qor-inspect's folder of the user's caches;
// nothing when the cache is off or there is no such folder.
std::optional<std::string> DefaultCacheFile();

// Whether a failure is the module's own, and so found again as long as its
// file and the key stay: not the tool's trouble, not a file missing or
// swapped.
bool IsCacheableFailure(ExitCode code);

// Whether the tables that a file of the cache is compared with, as this
// build writes them down, are those that SQLite makes of the schema: else
// every run pays for making them in memory to compare a file with.
bool CacheSchemaIsAsWritten();

// An environment (a key) not used for this many days is removed with
// every result of it.
inline constexpr int kDaysAnEnvironmentIsKept = 30;

class ResultCache {
public:
  using IdentityOf = std::function<std::optional<FileIdentity>(const std::string& file)>;
  using Warn = std::function<void(const std::string& line)>;

  // What Find reads of a result besides its verdict (the module's name and
  // its failure, if it had one).
  enum class Detail {
    Verdict,        // nothing more: its sections are written as kept (Section)
    Registrations,  // the registrations of its tables and of the libraries
                    // loaded with it, as --find and --check read them
    Whole,          // its whole report (--compare holds its tables to a baseline)
  };

  // A module's file, as the run found it.
  struct Asked {
    std::string file;
    FileIdentity identity;
  };

  // What is known of one file.
  struct Entry {
    // None: the file is no module (its name only is one's). Else the
    // report, marked cached, with what Find was asked to read.
    std::optional<ModuleReport> report;
  };

  // The cache `file` under `key`: made, with its folders, for the user
  // alone when it is missing. `identityOf` tells what the libraries that a
  // result rests on are now (each asked once); `warn` is told, a line
  // each, why the cache or a row of it is not used. A cache that cannot be
  // opened is not used; one that is damaged or of another format is made
  // anew in place, when it is the tool's to make anew: empty, a database
  // that says it is a cache of qor-inspect, or any file of qor-inspect's
  // own folder of the user's caches. Any other file (another program's
  // database, a file that --cache named by mistake) is not used and left
  // as it is.
  ResultCache(std::string file, std::string key, IdentityOf identityOf, Warn warn);
  ~ResultCache();
  ResultCache(const ResultCache&) = delete;
  ResultCache& operator=(const ResultCache&) = delete;

  // Hands `take` what the cache holds of each of `asked`, with its index in
  // `asked`, when it is of the identity asked and every library that it
  // rests on is as it was, read as `detail` says; in the order asked, once
  // the read is over. What is found is served: Section and Registering
  // answer for it. Each file asked is noted as it was asked (AskedIdentity).
  using Take = std::function<void(std::size_t at, Entry entry)>;
  void Find(std::vector<Asked> asked, Detail detail, const Take& take);
  // The same, as one entry for each of `asked`.
  std::vector<std::optional<Entry>> Find(const std::vector<Asked>& asked, Detail detail);

  // The identity of `file` when Find was last asked of it; nothing when it
  // never was.
  std::optional<FileIdentity> AskedIdentity(const std::string& file);

  // Of the reports served, the registrations that answer `query` (by
  // interface name, or identifier in any form: FindRegistrations), in
  // their tables, by file. With Detail::Verdict, what --find reads.
  std::map<std::string, std::vector<RegistrationTable>> Registering(const std::string& query);

  // The section of the report served for `file` in `format`, as kept;
  // nothing, with a line to `warn`, when it cannot be used (a damaged
  // section, a row replaced by another run meanwhile). Sections are read
  // a batch at a time, in the order served, which is the order that a
  // run asks them in: asked so, each costs no lookup of its file.
  std::optional<ModuleSection> Section(const std::string& file, ReportFormat format);

  // Keeps what this run found of `file` when it had `identity`, with each
  // library of the report as it is now; nothing when one of them cannot
  // be asked. Written a batch at a time, each result in its own row, and
  // the rest by Save.
  void Keep(const std::string& file, const FileIdentity& identity,
            const std::optional<ModuleReport>& report);

  // Writes what is kept and not written yet. Raises std::runtime_error
  // when what was kept could not all be written.
  void Save();

private:
  struct Library {
    std::string file;
    FileIdentity identity;
  };
  struct Pending;
  struct Row;
  struct Verdict;
  // A result served: the file asked (its place in asked_) and its row.
  struct Served {
    std::size_t asked;
    std::int64_t id;
  };

  void Open();
  std::optional<std::string> WhyNotOurs();
  void MakeAnew();
  void CreateSchema();
  void LoadEnvironment();
  void Tidy(std::int64_t today);
  void LoadLibraries();
  std::optional<std::string> WhyNotHolding(const Row& row, const Asked& asked);
  std::vector<Verdict> ReadVerdicts(const Asked* asked, std::size_t count);
  void ReadRegistrations(std::vector<std::optional<Entry>>& found, const Asked* asked,
                         const std::vector<Verdict>& verdicts);
  void ReadWhole(std::vector<std::optional<Entry>>& found, const Asked* asked,
                 const std::vector<Verdict>& verdicts);
  std::optional<std::size_t> ServedAt(const std::string& file);
  void ReadSections(std::size_t from, ReportFormat format);
  const std::string& FileServedAs(std::size_t at) const;
  void ForgetServed();
  void Write();
  void Flush();
  // What to do when SQLite fails: a damaged file is made anew (once a
  // run), anything else leaves the cache unused for reading.
  void Failed(const std::exception& error);
  void RefuseRow(const std::string& file, const std::string& why);
  const std::optional<FileIdentity>& IdentityNow(const std::string& file);

  std::string file_;
  std::string key_;
  IdentityOf identityOf_;
  Warn warn_;
  std::unique_ptr<Database> database_;  // none: the cache is not used
  bool madeAnew_ = false;
  bool mayMakeAnew_ = false;  // the file is the tool's to empty (MayMakeAnew)
  bool rowRefused_ = false;   // one line a run for the rows not used
  std::optional<std::int64_t> environment_;
  std::optional<std::unordered_map<std::int64_t, Library>> libraries_;
  std::unordered_map<std::int64_t, bool> libraryHolds_;  // by id: as it was
  // The libraries of the last row whose libraries all hold, as packed:
  // thousands of results rest on the same list.
  std::string holdingLibraries_;
  std::map<std::string, std::optional<FileIdentity>> identities_;
  // Every file that Find was asked of, in the order asked, and of those
  // what it served, in the order served.
  std::vector<Asked> asked_;
  std::vector<Served> served_;
  std::size_t nextServed_ = 0;  // the place that Section is likely asked next
  // By file, made when first needed after a Find: the place of its last
  // asking in asked_, and of its first serving in served_.
  std::unordered_map<std::string_view, std::size_t> askedIndex_;
  std::unordered_map<std::string_view, std::size_t> servedIndex_;
  // The sections read, of the served from sectionsFrom_ on.
  std::vector<std::optional<ModuleSection>> sections_;
  std::vector<bool> taken_;  // of sections_: handed out
  std::size_t sectionsFrom_ = 0;
  std::vector<Pending> pending_;
  std::optional<std::string> unsaved_;
};

#endif
