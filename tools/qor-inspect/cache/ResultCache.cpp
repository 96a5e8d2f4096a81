#include "ResultCache.h"

#include "CacheStorage.h"
#include "RegistrationIndex.h"
#include "ReportJson.h"
#include "ReportValidity.h"
#include "ResultDatabase.h"
#include "SystemError.h"

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// The file's marks: this tool's ("QORI"), and the version of its tables.
// Another version is made anew: the cache is for this tool alone.
constexpr std::int64_t kApplicationId = 0x514F5249;
constexpr std::int64_t kSchemaVersion = 1;

// The tables, in the order made. A result belongs to one module file and
// one environment (a key); its sections and registrations to the result,
// and go with it. A library's state is kept once for all the results that
// rest on it: `results.libraries` holds their ids, eight bytes each, in the
// order of the report's `libraries`.
constexpr const char* kSchema[] = {
    "CREATE TABLE environments(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, "
    "lastUsedDay INTEGER NOT NULL)",
    "CREATE TABLE libraries(id INTEGER PRIMARY KEY, file TEXT NOT NULL, device INTEGER NOT NULL, "
    "inode INTEGER NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER "
    "NOT NULL, mode INTEGER NOT NULL, UNIQUE(file, device, inode, size, modified, changed, mode))",
    "CREATE TABLE results(id INTEGER PRIMARY KEY AUTOINCREMENT, environment INTEGER NOT NULL "
    "REFERENCES environments(id) ON DELETE CASCADE, file TEXT NOT NULL, device INTEGER NOT NULL, "
    "inode INTEGER NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL, changed INTEGER "
    "NOT NULL, mode INTEGER NOT NULL, libraries BLOB NOT NULL, name TEXT, failureCode INTEGER, "
    "failureMessage TEXT, UNIQUE(environment, file))",
    "CREATE TABLE texts(result INTEGER PRIMARY KEY REFERENCES results(id) ON DELETE CASCADE, "
    "before BLOB NOT NULL, after BLOB NOT NULL)",
    "CREATE TABLE documents(result INTEGER PRIMARY KEY REFERENCES results(id) ON DELETE CASCADE, "
    "object BLOB NOT NULL)",
    // A row a binding, in the order of the report: the module's own
    // (companion NULL) and those of each library loaded with it. A table
    // without an entry, and an entry that binds nothing, are a row each
    // with no entry or no identifier.
    "CREATE TABLE registrations(result INTEGER NOT NULL REFERENCES results(id) ON DELETE "
    "CASCADE, position INTEGER NOT NULL, companion TEXT, tableOrdinal INTEGER NOT NULL, "
    "tableSize INTEGER NOT NULL, entryIndex INTEGER, returnsModule INTEGER NOT NULL, identifier "
    "TEXT, name TEXT, dictionaryBinds INTEGER NOT NULL, dictionaryFindsName INTEGER NOT NULL, "
    "PRIMARY KEY(result, position)) WITHOUT ROWID",
    "CREATE INDEX registrationsByName ON registrations(name)",
    "CREATE INDEX registrationsByIdentifier ON registrations(identifier)",
};

// What a run's file holds in sqlite_schema, to be compared whole.
constexpr char kSchemaQuery[] =
    "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name";

// What kSchemaQuery reads of a file made with kSchema (a NULL as empty):
// the tables and indexes as written, the indexes of their UNIQUE
// constraints and the table of AUTOINCREMENT. A file is compared with it
// first; only one that differs is compared with what SQLite itself makes
// of kSchema (SchemaAsMade), which costs a database made in memory.
std::vector<std::string> SchemaAsWritten() {
  // Each row's type, name and table, and the start of the statement of
  // kSchema that makes it, or its own text: none for the indexes of the
  // constraints, the table of AUTOINCREMENT's own.
  const struct {
    const char* type;
    const char* name;
    const char* table;
    const char* madeBy;
    const char* sql;
  } rows[] = {
      {"index", "registrationsByIdentifier", "registrations",
       "CREATE INDEX registrationsByIdentifier ", ""},
      {"index", "registrationsByName", "registrations", "CREATE INDEX registrationsByName ", ""},
      {"index", "sqlite_autoindex_environments_1", "environments", nullptr, ""},
      {"index", "sqlite_autoindex_libraries_1", "libraries", nullptr, ""},
      {"index", "sqlite_autoindex_results_1", "results", nullptr, ""},
      {"table", "documents", "documents", "CREATE TABLE documents(", ""},
      {"table", "environments", "environments", "CREATE TABLE environments(", ""},
      {"table", "libraries", "libraries", "CREATE TABLE libraries(", ""},
      {"table", "registrations", "registrations", "CREATE TABLE registrations(", ""},
      {"table", "results", "results", "CREATE TABLE results(", ""},
      {"table", "sqlite_sequence", "sqlite_sequence", nullptr,
       "CREATE TABLE sqlite_sequence(name,seq)"},
      {"table", "texts", "texts", "CREATE TABLE texts(", ""},
  };
  std::vector<std::string> schema;
  for (const auto& row : rows) {
    std::string sql = row.sql;
    for (const char* statement : kSchema)
      if (row.madeBy && std::strncmp(statement, row.madeBy, std::strlen(row.madeBy)) == 0)
        sql = statement;
    schema.insert(schema.end(), {row.type, row.name, row.table, sql});
  }
  return schema;
}

std::vector<std::string> SchemaAsMade() {
  Database memory(":memory:");
  for (const char* statement : kSchema) memory.Run(statement);
  std::vector<std::string> schema;
  Statement query(memory, kSchemaQuery);
  while (query.Step())
    for (int column = 0; column < 4; ++column) schema.emplace_back(query.Bytes(column));
  return schema;
}

// Large pages: a result's sections are kilobytes, read one after another.
constexpr char kPageSize[] = "PRAGMA page_size = 65536";

// Far above what any real module's report writes (a child's report is at
// most 4 MiB, its streams 1 MiB each); a longer value is not read.
constexpr std::size_t kLongestSection = std::size_t{64} << 20;
// A failure's message: the file's name, the cause, and what of the
// module's words is shown (kLongestFailureMessage).
constexpr std::size_t kLongestCachedMessage = 4 * kLongestReportText;
// As many libraries as a report may name.
constexpr std::size_t kMostLibraries = 4096;
// A run that asks this many files or more reads every row of its key at
// once: one pass over them costs less than a lookup each.
constexpr std::size_t kReadAllFrom = 256;
// Results written, and sections read, at a time.
constexpr std::size_t kBatch = 256;
// How long a run waits for another's lock on the file.
constexpr int kWaitMilliseconds = 10000;

std::int64_t Today() {
  using Days = std::chrono::duration<std::int64_t, std::ratio<86400>>;
  return std::chrono::duration_cast<Days>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A value of a column as the schema has it, or why not: SQLite keeps
// whatever it is given in any column.
class Columns {
public:
  explicit Columns(const Statement& statement) : statement_(statement) {}

  std::int64_t Integer(int at) {
    if (statement_.Type(at) != SQLITE_INTEGER) Refuse("a number that is not one");
    return statement_.Integer(at);
  }
  std::uint64_t Count(int at) {
    const std::int64_t value = Integer(at);
    if (value < 0) Refuse("a count below zero");
    return static_cast<std::uint64_t>(value);
  }
  bool Boolean(int at) {
    const std::int64_t value = Integer(at);
    if (value != 0 && value != 1) Refuse("a truth that is neither");
    return value == 1;
  }
  std::string Text(int at, std::size_t longest) {
    if (statement_.Type(at) != SQLITE_TEXT) Refuse("a text that is not one");
    const std::string_view text = statement_.Bytes(at);
    if (text.size() > longest) Refuse("a text of " + std::to_string(text.size()) + " bytes");
    return std::string(text);
  }
  std::string_view Bytes(int at) {
    if (statement_.Type(at) != SQLITE_BLOB && statement_.Type(at) != SQLITE_TEXT)
      Refuse("bytes that are not");
    return statement_.Bytes(at);
  }
  bool Null(int at) const { return statement_.Type(at) == SQLITE_NULL; }
  std::optional<std::string> OptionalText(int at, std::size_t longest) {
    if (Null(at)) return std::nullopt;
    return Text(at, longest);
  }
  FileIdentity Identity(int at) {
    FileIdentity identity;
    identity.device = Count(at);
    identity.inode = Count(at + 1);
    identity.size = Count(at + 2);
    identity.modifiedNanoseconds = Integer(at + 3);
    identity.changedNanoseconds = Integer(at + 4);
    const std::uint64_t mode = Count(at + 5);
    if (mode > UINT32_MAX) Refuse("a mode that is not one");
    identity.mode = static_cast<std::uint32_t>(mode);
    return identity;
  }

  [[noreturn]] static void Refuse(const std::string& why) { throw RowRefused(why); }

  struct RowRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

private:
  const Statement& statement_;
};

using RowRefused = Columns::RowRefused;

Statement& BindIdentity(Statement& statement, int at, const FileIdentity& identity) {
  return statement.Bind(at, static_cast<std::int64_t>(identity.device))
      .Bind(at + 1, static_cast<std::int64_t>(identity.inode))
      .Bind(at + 2, static_cast<std::int64_t>(identity.size))
      .Bind(at + 3, identity.modifiedNanoseconds)
      .Bind(at + 4, identity.changedNanoseconds)
      .Bind(at + 5, static_cast<std::int64_t>(identity.mode));
}

// One row of `registrations` as the report holds it.
struct RegistrationRow {
  std::optional<std::string> companion;
  int table = 0;
  int tableSize = 0;
  std::optional<int> entryIndex;
  bool returnsModule = false;
  std::optional<std::string> identifier;
  std::optional<std::string> name;
  bool dictionaryBinds = false;
  bool dictionaryFindsName = false;
};

void AddRows(std::vector<RegistrationRow>& rows, const std::optional<std::string>& companion,
             const std::vector<RegistrationTable>& tables) {
  for (std::size_t ordinal = 0; ordinal < tables.size(); ++ordinal) {
    const RegistrationTable& table = tables[ordinal];
    RegistrationRow row;
    row.companion = companion;
    row.table = static_cast<int>(ordinal);
    row.tableSize = table.size;
    if (table.entries.empty()) rows.push_back(row);
    for (const TableEntry& entry : table.entries) {
      row.entryIndex = entry.index;
      row.returnsModule = entry.returnsModule;
      row.identifier.reset();
      row.name.reset();
      if (entry.bindings.empty()) rows.push_back(row);
      for (const InterfaceBinding& binding : entry.bindings) {
        row.identifier = binding.identifier;
        row.name = binding.name;
        row.dictionaryBinds = binding.dictionaryBinds;
        row.dictionaryFindsName = binding.dictionaryFindsName;
        rows.push_back(row);
      }
    }
  }
}

std::vector<RegistrationRow> RowsOf(const ModuleReport& report) {
  std::vector<RegistrationRow> rows;
  AddRows(rows, std::nullopt, report.tables);
  for (const CompanionTables& companion : report.loadedWith)
    AddRows(rows, companion.file, companion.tables);
  return rows;
}

constexpr char kRegistrationColumns[] =
    "result, position, companion, tableOrdinal, tableSize, entryIndex, returnsModule, "
    "identifier, name, dictionaryBinds, dictionaryFindsName";

RegistrationRow ReadRegistration(Columns& columns) {
  const auto small = [&](int at) {
    const std::int64_t value = columns.Integer(at);
    if (value < INT32_MIN || value > INT32_MAX) Columns::Refuse("a number past its range");
    return static_cast<int>(value);
  };
  RegistrationRow row;
  row.companion = columns.OptionalText(2, kLongestReportText);
  row.table = small(3);
  row.tableSize = small(4);
  if (!columns.Null(5)) row.entryIndex = small(5);
  row.returnsModule = columns.Boolean(6);
  row.identifier = columns.OptionalText(7, kLongestReportText);
  row.name = columns.OptionalText(8, kLongestReportText);
  row.dictionaryBinds = columns.Boolean(9);
  row.dictionaryFindsName = columns.Boolean(10);
  return row;
}

// Builds a report's tables from its rows, in their order.
class TablesFromRows {
public:
  explicit TablesFromRows(ModuleReport& report) : report_(report) {}

  void Add(const RegistrationRow& row) {
    std::vector<RegistrationTable>* tables = &report_.tables;
    if (row.companion) {
      if (report_.loadedWith.empty() || report_.loadedWith.back().file != *row.companion ||
          !lastCompanion_)
        report_.loadedWith.push_back({*row.companion, {}});
      tables = &report_.loadedWith.back().tables;
    }
    const bool newTable = !started_ || lastCompanion_ != row.companion.has_value() ||
                          (row.companion && lastCompanionFile_ != *row.companion) ||
                          lastTable_ != row.table;
    if (newTable) tables->push_back({row.tableSize, {}});
    RegistrationTable& table = tables->back();
    if (row.entryIndex && (newTable || table.entries.empty() || lastEntry_ != row.entryIndex))
      table.entries.push_back({*row.entryIndex, row.returnsModule, {}});
    if (row.entryIndex && row.identifier) {
      InterfaceBinding binding;
      binding.identifier = *row.identifier;
      binding.name = row.name;
      binding.dictionaryBinds = row.dictionaryBinds;
      binding.dictionaryFindsName = row.dictionaryFindsName;
      table.entries.back().bindings.push_back(std::move(binding));
    }
    started_ = true;
    lastCompanion_ = row.companion.has_value();
    lastCompanionFile_ = row.companion.value_or("");
    lastTable_ = row.table;
    lastEntry_ = row.entryIndex;
  }

private:
  ModuleReport& report_;
  bool started_ = false;
  bool lastCompanion_ = false;
  std::string lastCompanionFile_;
  int lastTable_ = 0;
  std::optional<int> lastEntry_;
};

// The ids of a result's libraries, eight bytes each, least significant
// first.
std::string PackIds(const std::vector<std::int64_t>& ids) {
  std::string bytes;
  for (const std::int64_t id : ids)
    for (int shift = 0; shift < 64; shift += 8)
      bytes += static_cast<char>((static_cast<std::uint64_t>(id) >> shift) & 0xff);
  return bytes;
}

// `bytes` as ids are packed, or refused.
std::string_view PackedIds(std::string_view bytes) {
  if (bytes.size() % 8 || bytes.size() / 8 > kMostLibraries)
    Columns::Refuse("libraries not of their form");
  return bytes;
}

std::int64_t IdAt(std::string_view packed, std::size_t index) {
  std::uint64_t id = 0;
  for (int byte = 7; byte >= 0; --byte)
    id = id << 8 | static_cast<unsigned char>(packed[index * 8 + static_cast<std::size_t>(byte)]);
  return static_cast<std::int64_t>(id);
}

std::vector<std::int64_t> UnpackIds(std::string_view bytes) {
  const std::string_view packed = PackedIds(bytes);
  std::vector<std::int64_t> ids;
  for (std::size_t at = 0; at < packed.size() / 8; ++at) ids.push_back(IdAt(packed, at));
  return ids;
}

// Why a section read back cannot be what the writers wrote, or nothing.
std::optional<std::string> SectionDefect(ReportFormat format, const ModuleSection& section) {
  switch (format) {
    case ReportFormat::Text:
      if (!IsTerminalText(section.before) || !IsTerminalText(section.after))
        return std::string("a text that a terminal would obey, or no UTF-8");
      return std::nullopt;
    case ReportFormat::Json: {
      // simdjson: each section of a warm run is checked, at a cost per byte
      // that a DOM parser multiplies.
      thread_local simdjson::dom::parser parser;
      simdjson::dom::element element;
      if (parser.parse(section.before.data(), section.before.size()).get(element) !=
              simdjson::SUCCESS ||
          !element.is_object() || !section.after.empty())
        return std::string("no JSON object, or no UTF-8");
      return std::nullopt;
    }
  }
  return std::string("a format that the tool has not");
}

// The results of the environment `?1`: their light columns.
constexpr char kRowColumns[] =
    "id, device, inode, size, modified, changed, mode, libraries, name, failureCode, "
    "failureMessage";

}  // namespace

// One row of `results`, its columns read and held to their forms; it
// holds while its statement stays on the row.
struct ResultCache::Row {
  std::int64_t id = 0;
  FileIdentity identity;
  std::string_view libraries;       // packed ids
  std::optional<std::string> name;  // none: no module
  std::optional<ModuleFailure> failure;

  // From `statement`'s columns from `at` on, in the order of kRowColumns.
  static Row Read(const Statement& statement, int at) {
    Columns columns(statement);
    Row row;
    row.id = columns.Integer(at);
    row.identity = columns.Identity(at + 1);
    row.libraries = PackedIds(columns.Bytes(at + 7));
    row.name = columns.OptionalText(at + 8, kLongestReportText);
    if (!columns.Null(at + 9)) {
      const std::int64_t code = columns.Integer(at + 9);
      if (code < 0 || code > INT32_MAX || !IsExitCode(static_cast<int>(code)) ||
          !IsCacheableFailure(static_cast<ExitCode>(code)))
        Columns::Refuse("a failure of a cause that is not kept");
      row.failure =
          ModuleFailure{static_cast<ExitCode>(code), columns.Text(at + 10, kLongestCachedMessage)};
    } else if (!columns.Null(at + 10)) {
      Columns::Refuse("a failure's message without its cause");
    }
    if (!row.name && (row.failure || !row.libraries.empty()))
      Columns::Refuse("a file of no module with a report's columns");
    return row;
  }
};

// What a row of `results` says of the file asked, its columns held to
// their forms and its identities to the files' now.
struct ResultCache::Verdict {
  bool found = false;
  std::int64_t id = 0;
  std::optional<std::string> name;  // none: no module
  std::optional<ModuleFailure> failure;

  ResultCache::Entry Entry(const std::string& file) const {
    ResultCache::Entry entry;
    if (name) {
      ModuleReport& report = entry.report.emplace();
      report.name = *name;
      report.file = file;
      report.failure = failure;
      report.cached = true;
    }
    return entry;
  }
};

// A result kept, as it is written.
struct ResultCache::Pending {
  std::string file;
  FileIdentity identity;
  std::vector<Library> libraries;
  std::optional<ModuleReport> report;  // its name and failure; none: no module
  ModuleSection text;
  ModuleSection json;
  std::vector<RegistrationRow> registrations;
};

namespace {

// Whether the file `path` is the tool's to make anew: empty, a SQLite
// database whose header gives the cache's application id (whatever its
// version or damage), or any file in qor-inspect's own folder of the
// user's caches. Read before SQLite opens it, from the header's bytes.
bool MayMakeAnew(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[72] = {};
  in.read(header, sizeof header);
  const std::streamsize read = in.gcount();
  if (read == 0) return true;
  constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
  if (read == sizeof header && std::memcmp(header, kMagic, sizeof kMagic) == 0) {
    std::uint32_t application = 0;
    for (int at = 68; at < 72; ++at)
      application = (application << 8) | static_cast<unsigned char>(header[at]);
    if (application == kApplicationId) return true;
  }
  const std::string folder = UserCacheDirectory();
  std::error_code error;
  return !folder.empty() &&
         fs::equivalent(fs::path(path).parent_path(), fs::path(folder) / "qor-inspect", error);
}

}  // namespace

std::optional<std::string> DefaultCacheFile() {
  if (const char* variable = std::getenv("QOR_INSPECT_CACHE")) {
    if (!*variable) return std::nullopt;
    return std::string(variable);
  }
  const std::string folder = UserCacheDirectory();
  if (folder.empty()) return std::nullopt;
  return (fs::path(folder) / "qor-inspect" / "results.sqlite").string();
}

bool IsCacheableFailure(ExitCode code) { return FactsOf(code).cached; }

bool CacheSchemaIsAsWritten() { return SchemaAsWritten() == SchemaAsMade(); }

ResultCache::ResultCache(std::string file, std::string key, IdentityOf identityOf, Warn warn)
    : file_(std::move(file)),
      key_(std::move(key)),
      identityOf_(std::move(identityOf)),
      warn_(std::move(warn)) {
  try {
    PrepareCacheFile(file_);
    mayMakeAnew_ = MayMakeAnew(file_);
    database_ = std::make_unique<Database>(file_);
    Open();
  } catch (const std::exception& error) {
    Failed(error);
  }
}

ResultCache::~ResultCache() = default;

void ResultCache::Open() {
  sqlite3* handle = database_->Handle();
  sqlite3_busy_timeout(handle, kWaitMilliseconds);
  sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, static_cast<int>(kLongestSection) + 4096);
  // What is read is anybody's: SQL of the file's schema runs no function
  // that could reach outside the database, and nothing corrupts the file
  // on purpose.
  database_->Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr));
  database_->Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr));
  // No mapped file, which a fork of this process would share with a
  // module's child; a rollback journal, whose locks are the file's alone
  // (a write-ahead log shares memory between the processes).
  database_->Run("PRAGMA mmap_size = 0");
  database_->Run("PRAGMA foreign_keys = ON");
  database_->Run(kPageSize);
  std::optional<std::string> why;
  try {
    why = WhyNotOurs();
  } catch (const DatabaseError& error) {
    if (!error.Damaged()) throw;
    why = error.what();
  }
  if (why) {
    if (!mayMakeAnew_)
      throw std::runtime_error(*why + ", and is no file of the tool's: it is left as it is");
    warn_("the result cache " + file_ + " is not used: " + *why + "; it is made anew");
    MakeAnew();
  }
  database_->Run("PRAGMA journal_mode = TRUNCATE");
  // A cache lost to a power cut is made anew; a crash of the tool leaves
  // it whole all the same.
  database_->Run("PRAGMA synchronous = NORMAL");
  LoadEnvironment();
}

// Why the file is not a cache of this version of the tool, or nothing; an
// empty file is given its tables.
std::optional<std::string> ResultCache::WhyNotOurs() {
  std::int64_t application = 0, version = 0;
  std::vector<std::string> schema;
  {
    Transaction read(*database_, Transaction::Kind::Read);
    Statement applicationQuery(*database_, "PRAGMA application_id");
    if (applicationQuery.Step()) application = applicationQuery.Integer(0);
    Statement versionQuery(*database_, "PRAGMA user_version");
    if (versionQuery.Step()) version = versionQuery.Integer(0);
    Statement query(*database_, kSchemaQuery);
    while (query.Step())
      for (int column = 0; column < 4; ++column) schema.emplace_back(query.Bytes(column));
    read.Commit();
  }
  if (application == 0 && version == 0 && schema.empty()) {
    CreateSchema();
    return std::nullopt;
  }
  if (application != kApplicationId) return std::string("it is no cache of qor-inspect");
  if (version != kSchemaVersion)
    return "it is of another format than " + std::to_string(kSchemaVersion);
  if (schema != SchemaAsWritten() && schema != SchemaAsMade())
    return std::string("its tables are not the cache's");
  return std::nullopt;
}

// Empties the file in place and gives it the tables: under SQLite's
// exclusive lock, so that a run that holds the file open finds it whole
// and empty. A run that meets it made anew meanwhile uses it as it is.
void ResultCache::MakeAnew() {
  madeAnew_ = true;
  ForgetServed();
  environment_.reset();
  libraries_.reset();
  // The ids of a file made anew name other libraries.
  libraryHolds_.clear();
  holdingLibraries_.clear();
  bool whole = false;
  try {
    Transaction exclusive(*database_, Transaction::Kind::Write);
    Statement check(*database_, "PRAGMA quick_check");
    whole = check.Step() && check.Bytes(0) == "ok";
  } catch (const DatabaseError& error) {
    if (!error.Damaged()) throw;
  }
  if (whole && !WhyNotOurs()) return;
  sqlite3* handle = database_->Handle();
  database_->Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr));
  try {
    database_->Run("VACUUM");
  } catch (...) {
    sqlite3_db_config(handle, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
    throw;
  }
  database_->Check(sqlite3_db_config(handle, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr));
  CreateSchema();
}

void ResultCache::CreateSchema() {
  Transaction write(*database_, Transaction::Kind::Write);
  // Another run may have made it meanwhile.
  Statement tables(*database_, "SELECT count(*) FROM sqlite_schema");
  if (tables.Step() && tables.Integer(0) == 0) {
    for (const char* statement : kSchema) database_->Run(statement);
    database_->Run(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    database_->Run(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  }
  write.Commit();
}

// This key's environment, if the file holds it; once a day that it is
// used, the day is noted and the file tidied.
void ResultCache::LoadEnvironment() {
  std::int64_t lastUsed = 0;
  {
    Statement query(*database_, "SELECT id, lastUsedDay FROM environments WHERE key = ?1");
    query.Bind(1, key_);
    if (query.Step()) {
      Columns columns(query);
      try {
        environment_ = columns.Integer(0);
        lastUsed = columns.Integer(1);
      } catch (const RowRefused&) {
        environment_.reset();
      }
    }
  }
  const std::int64_t today = Today();
  if (!environment_ || lastUsed >= today) return;
  try {
    Transaction write(*database_, Transaction::Kind::Write);
    Statement used(*database_, "UPDATE environments SET lastUsedDay = ?1 WHERE id = ?2");
    used.Bind(1, today).Bind(2, *environment_).Run();
    Tidy(today);
    write.Commit();
  } catch (const DatabaseError& error) {
    if (error.Damaged()) throw;
    warn_("the result cache " + file_ + " is not tidied this time: " + error.what());
  }
}

// Within a write: the environments unused for kDaysAnEnvironmentIsKept
// days go with their results, as do this environment's results of files
// that are gone and the libraries that no result rests on any more.
void ResultCache::Tidy(std::int64_t today) {
  Statement unused(*database_, "DELETE FROM environments WHERE lastUsedDay < ?1");
  unused.Bind(1, today - kDaysAnEnvironmentIsKept).Run();
  if (environment_) {
    std::vector<std::int64_t> gone;
    Statement files(*database_, "SELECT id, file FROM results WHERE environment = ?1");
    files.Bind(1, *environment_);
    while (files.Step())
      if (!identityOf_(std::string(files.Bytes(1)))) gone.push_back(files.Integer(0));
    Statement remove(*database_, "DELETE FROM results WHERE id = ?1");
    for (const std::int64_t id : gone) {
      remove.Bind(1, id).Run();
      remove.Reset();
    }
  }
  std::set<std::int64_t> used;
  Statement resting(*database_, "SELECT libraries FROM results");
  while (resting.Step()) {
    try {
      for (const std::int64_t id : UnpackIds(resting.Bytes(0))) used.insert(id);
    } catch (const RowRefused&) {
      // A row of another form rests on nothing that it can name.
    }
  }
  std::vector<std::int64_t> unrested;
  Statement libraries(*database_, "SELECT id FROM libraries");
  while (libraries.Step())
    if (!used.count(libraries.Integer(0))) unrested.push_back(libraries.Integer(0));
  Statement remove(*database_, "DELETE FROM libraries WHERE id = ?1");
  for (const std::int64_t id : unrested) {
    remove.Bind(1, id).Run();
    remove.Reset();
  }
}

void ResultCache::LoadLibraries() {
  if (libraries_) return;
  libraries_.emplace();
  Statement query(*database_,
                  "SELECT id, file, device, inode, size, modified, changed, mode FROM libraries");
  while (query.Step()) {
    Columns columns(query);
    try {
      (*libraries_)[columns.Integer(0)] =
          Library{columns.Text(1, kLongestReportText), columns.Identity(2)};
    } catch (const RowRefused&) {
      // A result that rests on it is refused: it names no library.
    }
  }
}

const std::optional<FileIdentity>& ResultCache::IdentityNow(const std::string& file) {
  const auto known = identities_.find(file);
  if (known != identities_.end()) return known->second;
  return identities_[file] = identityOf_(file);
}

// Why `row` does not hold for `asked` now, or nothing: a file changed, or
// a library it rests on. Raises RowRefused for a library it cannot name.
std::optional<std::string> ResultCache::WhyNotHolding(const Row& row, const Asked& asked) {
  if (row.identity != asked.identity) return std::string("its file changed");
  if (!holdingLibraries_.empty() && row.libraries == holdingLibraries_) return std::nullopt;
  for (std::size_t at = 0; at < row.libraries.size() / 8; ++at) {
    const std::int64_t id = IdAt(row.libraries, at);
    // Thousands of results rest on the same few libraries: each is judged
    // once a run.
    auto holds = libraryHolds_.find(id);
    if (holds == libraryHolds_.end()) {
      const auto library = libraries_->find(id);
      if (library == libraries_->end()) Columns::Refuse("a library that the cache does not hold");
      holds =
          libraryHolds_.emplace(id, IdentityNow(library->second.file) == library->second.identity)
              .first;
    }
    if (!holds->second) return std::string("a library it rests on changed");
  }
  holdingLibraries_.assign(row.libraries);
  return std::nullopt;
}

void ResultCache::RefuseRow(const std::string& file, const std::string& why) {
  if (!rowRefused_)
    warn_("the result cache " + file_ + " holds a result of " + file +
          " that is not used: " + Shortened(why) + "; it is inspected again");
  rowRefused_ = true;
}

std::vector<std::optional<ResultCache::Entry>> ResultCache::Find(const std::vector<Asked>& asked,
                                                                 Detail detail) {
  std::vector<std::optional<Entry>> found(asked.size());
  Find(asked, detail, [&](std::size_t at, Entry entry) { found[at] = std::move(entry); });
  return found;
}

void ResultCache::Find(std::vector<Asked> asked, Detail detail, const Take& take) {
  const std::size_t first = asked_.size();
  asked_.insert(asked_.end(), std::make_move_iterator(asked.begin()),
                std::make_move_iterator(asked.end()));
  asked.clear();
  // Their strings may have moved.
  askedIndex_.clear();
  servedIndex_.clear();
  const std::size_t count = asked_.size() - first;
  if (!database_ || !environment_ || count == 0) return;
  const Asked* const files = asked_.data() + first;
  std::vector<Verdict> verdicts;
  std::vector<std::optional<Entry>> found;
  try {
    Transaction read(*database_, Transaction::Kind::Read);
    verdicts = ReadVerdicts(files, count);
    if (detail != Detail::Verdict) {
      found.resize(count);
      for (std::size_t at = 0; at < count; ++at)
        if (verdicts[at].found) found[at] = verdicts[at].Entry(files[at].file);
    }
    if (detail == Detail::Registrations) ReadRegistrations(found, files, verdicts);
    if (detail == Detail::Whole) ReadWhole(found, files, verdicts);
    read.Commit();
  } catch (const std::exception& error) {
    Failed(error);
    return;
  }
  // Handed out once the read is over: a read that fails serves nothing.
  served_.reserve(served_.size() + count);
  for (std::size_t at = 0; at < count; ++at) {
    if (!verdicts[at].found || (detail != Detail::Verdict && !found[at])) continue;
    served_.push_back({first + at, verdicts[at].id});
    take(at,
         detail == Detail::Verdict ? verdicts[at].Entry(files[at].file) : std::move(*found[at]));
  }
}

// The rows of `results` that hold for the `count` files from `asked` on,
// one a file: those of every result of the key in one pass when the files
// are many, else a file's at a time.
std::vector<ResultCache::Verdict> ResultCache::ReadVerdicts(const Asked* asked, std::size_t count) {
  std::vector<Verdict> verdicts(count);
  LoadLibraries();
  const auto take = [&](std::size_t at, const Statement& statement, int column) {
    try {
      const Row row = Row::Read(statement, column);
      if (WhyNotHolding(row, asked[at])) return;
      Verdict& verdict = verdicts[at];
      verdict.found = true;
      verdict.id = row.id;
      verdict.name = row.name;
      verdict.failure = row.failure;
    } catch (const RowRefused& refused) {
      RefuseRow(asked[at].file, refused.what());
    }
  };
  if (count >= kReadAllFrom) {
    std::unordered_map<std::string_view, std::size_t> wanted;
    wanted.reserve(count);
    for (std::size_t at = 0; at < count; ++at) wanted.emplace(asked[at].file, at);
    Statement rows(*database_, (std::string("SELECT file, ") + kRowColumns +
                                " FROM results WHERE environment = ?1")
                                   .c_str());
    rows.Bind(1, *environment_);
    while (rows.Step()) {
      const auto at = wanted.find(rows.Bytes(0));
      if (at != wanted.end()) take(at->second, rows, 1);
    }
  } else {
    Statement row(*database_, (std::string("SELECT ") + kRowColumns +
                               " FROM results WHERE environment = ?1 AND file = ?2")
                                  .c_str());
    for (std::size_t at = 0; at < count; ++at) {
      row.Bind(1, *environment_).Bind(2, asked[at].file);
      if (row.Step()) take(at, row, 0);
      row.Reset();
    }
  }
  return verdicts;
}

std::optional<FileIdentity> ResultCache::AskedIdentity(const std::string& file) {
  if (askedIndex_.empty())
    for (std::size_t at = 0; at < asked_.size(); ++at) askedIndex_[asked_[at].file] = at;
  const auto at = askedIndex_.find(file);
  if (at == askedIndex_.end()) return std::nullopt;
  return asked_[at->second].identity;
}

// The registrations of the reports found, from their rows: those of every
// result of the key in one pass when they are many, else a result's at a
// time. A report whose registrations break the rules is not served.
void ResultCache::ReadRegistrations(std::vector<std::optional<Entry>>& found, const Asked* asked,
                                    const std::vector<Verdict>& verdicts) {
  std::unordered_map<std::int64_t, std::size_t> reports;
  for (std::size_t at = 0; at < found.size(); ++at)
    if (found[at] && found[at]->report && !found[at]->report->failure)
      reports[verdicts[at].id] = at;
  std::set<std::size_t> refused;
  std::optional<std::int64_t> building;
  std::optional<TablesFromRows> tables;
  const auto add = [&](const Statement& statement) {
    const std::int64_t result = statement.Integer(0);
    const auto at = reports.find(result);
    if (at == reports.end() || refused.count(at->second)) return;
    if (building != result) {
      tables.emplace(*found[at->second]->report);
      building = result;
    }
    try {
      Columns columns(statement);
      tables->Add(ReadRegistration(columns));
    } catch (const RowRefused& error) {
      refused.insert(at->second);
      RefuseRow(asked[at->second].file, error.what());
    }
  };
  const std::string columns = kRegistrationColumns;
  if (reports.size() >= kReadAllFrom) {
    Statement rows(*database_, ("SELECT " + columns +
                                " FROM registrations WHERE result IN (SELECT id FROM results "
                                "WHERE environment = ?1) ORDER BY result, position")
                                   .c_str());
    rows.Bind(1, *environment_);
    while (rows.Step()) add(rows);
  } else {
    Statement rows(
        *database_,
        ("SELECT " + columns + " FROM registrations WHERE result = ?1 ORDER BY position").c_str());
    for (const auto& [result, at] : reports) {
      rows.Bind(1, result);
      while (rows.Step()) add(rows);
      rows.Reset();
    }
  }
  for (const auto& [result, at] : reports) {
    if (refused.count(at)) continue;
    if (const std::vector<std::string> defects = RegistrationDefects(*found[at]->report);
        !defects.empty()) {
      refused.insert(at);
      RefuseRow(asked[at].file, defects.front());
    }
  }
  for (const std::size_t at : refused) found[at].reset();
}

// The whole reports of those found, from their JSON sections, held to the
// rules of a child's report.
void ResultCache::ReadWhole(std::vector<std::optional<Entry>>& found, const Asked* asked,
                            const std::vector<Verdict>& verdicts) {
  Statement object(*database_, "SELECT object FROM documents WHERE result = ?1");
  for (std::size_t at = 0; at < found.size(); ++at) {
    if (!found[at] || !found[at]->report || found[at]->report->failure) continue;
    ModuleReport& served = *found[at]->report;
    try {
      object.Bind(1, verdicts[at].id);
      if (!object.Step()) Columns::Refuse("no report beside its verdict");
      Columns columns(object);
      const std::string text(columns.Bytes(0));
      // A report nests nine deep; deeper is refused before it is parsed.
      if (JsonNestingDepth(text) > 9) Columns::Refuse("it nests deeper than a report");
      ModuleReport report = Json::parse(text).get<ModuleReport>();
      object.Reset();
      if (report.file != served.file || report.name != served.name || !report.cached ||
          report.comparison)
        Columns::Refuse("a report of another file, or not marked");
      report.cached = false;
      ModuleReport checked = report;
      checked.output = ModuleOutput();
      if (const std::vector<std::string> defects = ReportDefects(checked); !defects.empty())
        Columns::Refuse(defects.front());
      report.cached = true;
      served = std::move(report);
    } catch (const DatabaseError&) {
      throw;
    } catch (const std::exception& error) {
      object.Reset();
      RefuseRow(asked[at].file, error.what());
      found[at].reset();
    }
  }
}

std::map<std::string, std::vector<RegistrationTable>> ResultCache::Registering(
    const std::string& query) {
  std::map<std::string, std::vector<RegistrationTable>> registering;
  if (!database_ || served_.empty()) return registering;
  std::unordered_map<std::int64_t, const std::string*> files;
  for (const Served& served : served_) files.emplace(served.id, &asked_[served.asked].file);
  try {
    // Each term on an index of its own: a warm --find reads the rows that
    // answer it and no other.
    Statement rows(*database_, (std::string("SELECT ") + kRegistrationColumns +
                                " FROM registrations WHERE companion IS NULL AND (name = ?1 OR "
                                "identifier = ?2)")
                                   .c_str());
    rows.Bind(1, query).Bind(2, IdentifierForm(query));
    std::map<std::pair<std::int64_t, std::int64_t>, RegistrationRow> answering;
    while (rows.Step()) {
      const std::int64_t result = rows.Integer(0);
      if (!files.count(result)) continue;
      Columns columns(rows);
      try {
        answering[{result, columns.Integer(1)}] = ReadRegistration(columns);
      } catch (const RowRefused& error) {
        RefuseRow(*files.at(result), error.what());
      }
    }
    std::optional<std::int64_t> building;
    std::optional<TablesFromRows> tables;
    std::map<std::int64_t, ModuleReport> reports;
    for (const auto& [position, row] : answering) {
      if (building != position.first) {
        tables.emplace(reports[position.first]);
        building = position.first;
      }
      tables->Add(row);
    }
    for (auto& [result, report] : reports) {
      if (const std::vector<std::string> defects = RegistrationDefects(report); !defects.empty()) {
        RefuseRow(*files.at(result), defects.front());
        continue;
      }
      registering[*files.at(result)] = std::move(report.tables);
    }
  } catch (const std::exception& error) {
    Failed(error);
    registering.clear();
  }
  return registering;
}

std::optional<ModuleSection> ResultCache::Section(const std::string& file, ReportFormat format) {
  if (!database_) return std::nullopt;
  const std::optional<std::size_t> servedAt = ServedAt(file);
  if (!servedAt) return std::nullopt;
  const std::size_t at = *servedAt;
  nextServed_ = at + 1;
  const auto inWindow = [&] {
    return database_ && at >= sectionsFrom_ && at < sectionsFrom_ + sections_.size();
  };
  // A section is handed out once; a file named twice in a run reads it again.
  if (!inWindow() || taken_[at - sectionsFrom_]) ReadSections(at, format);
  if (!inWindow()) return std::nullopt;
  taken_[at - sectionsFrom_] = true;
  return std::move(sections_[at - sectionsFrom_]);
}

// Where `file` was served: the place after the last section asked, when it
// is that file's, else its first.
std::optional<std::size_t> ResultCache::ServedAt(const std::string& file) {
  if (nextServed_ < served_.size() && asked_[served_[nextServed_].asked].file == file)
    return nextServed_;
  if (servedIndex_.empty())
    for (std::size_t at = 0; at < served_.size(); ++at)
      servedIndex_.emplace(asked_[served_[at].asked].file, at);
  const auto at = servedIndex_.find(file);
  if (at == servedIndex_.end()) return std::nullopt;
  return at->second;
}

// The sections of the served reports from `from` on, a batch of them in one
// read, so that no lock is held while they are written out.
void ResultCache::ReadSections(std::size_t from, ReportFormat format) {
  const char* query = nullptr;
  switch (format) {
    case ReportFormat::Text:
      query = "SELECT before, after FROM texts WHERE result = ?1";
      break;
    case ReportFormat::Json:
      query = "SELECT object, '' FROM documents WHERE result = ?1";
      break;
  }
  sections_.clear();
  taken_.clear();
  sectionsFrom_ = from;
  std::vector<std::int64_t> unusable;
  try {
    Transaction read(*database_, Transaction::Kind::Read);
    Statement sections(*database_, query);
    for (std::size_t at = from; at < served_.size() && at < from + kBatch; ++at) {
      const std::int64_t id = served_[at].id;
      std::optional<ModuleSection>& section = sections_.emplace_back();
      taken_.push_back(false);
      sections.Bind(1, id);
      try {
        if (!sections.Step()) Columns::Refuse("its row was replaced meanwhile, by another run");
        Columns columns(sections);
        section = ModuleSection{std::string(columns.Bytes(0)), std::string(columns.Bytes(1))};
        if (std::optional<std::string> why = SectionDefect(format, *section)) Columns::Refuse(*why);
      } catch (const RowRefused& refused) {
        section.reset();
        unusable.push_back(id);
        warn_("the result cache " + file_ + " holds a report of " + FileServedAs(at) +
              " that is not shown: " + refused.what() + "; the next run inspects it again");
      }
      sections.Reset();
    }
    read.Commit();
  } catch (const std::exception& error) {
    sections_.clear();
    Failed(error);
    return;
  }
  // So that the next run inspects them again.
  try {
    Statement remove(*database_, "DELETE FROM results WHERE id = ?1");
    for (const std::int64_t id : unusable) {
      remove.Bind(1, id).Run();
      remove.Reset();
    }
  } catch (const std::exception& error) {
    Failed(error);
  }
}

// The file of the result served `at`-th, for a line that names it.
const std::string& ResultCache::FileServedAs(std::size_t at) const {
  return asked_[served_[at].asked].file;
}

void ResultCache::Keep(const std::string& file, const FileIdentity& identity,
                       const std::optional<ModuleReport>& report) {
  Pending pending{file, identity, {}, std::nullopt, {}, {}, {}};
  if (report) {
    for (const std::string& library : report->libraries) {
      const std::optional<FileIdentity>& now = IdentityNow(library);
      if (!now) return;
      pending.libraries.push_back({library, *now});
    }
    ModuleReport& kept = pending.report.emplace(*report);
    kept.cached = true;
    kept.comparison.reset();
    pending.text = WriteModuleSection(ReportFormat::Text, kept);
    pending.json = WriteModuleSection(ReportFormat::Json, kept);
    for (const ModuleSection* section : {&pending.text, &pending.json})
      if (section->before.size() > kLongestSection || section->after.size() > kLongestSection)
        return;
    if (!kept.failure) pending.registrations = RowsOf(kept);
    // The verdict alone is kept beside the sections and registrations.
    kept.tables.clear();
    kept.loadedWith.clear();
    kept.output = ModuleOutput();
  }
  pending_.push_back(std::move(pending));
  if (pending_.size() >= kBatch) Flush();
}

void ResultCache::Save() {
  Flush();
  if (std::optional<std::string> unsaved = std::exchange(unsaved_, std::nullopt))
    throw std::runtime_error(*unsaved);
}

void ResultCache::Flush() {
  if (pending_.empty()) return;
  if (database_) {
    try {
      Write();
    } catch (const DatabaseError& error) {
      if (!error.Damaged() || madeAnew_) {
        unsaved_ = error.what();
      } else {
        Failed(error);
        try {
          if (database_) Write();
        } catch (const std::exception& again) {
          unsaved_ = again.what();
        }
      }
    } catch (const std::exception& error) {
      unsaved_ = error.what();
    }
  }
  pending_.clear();
}

// What is pending, in one transaction: each result in place of the row of
// its file under the key, and nothing else of the file changed.
void ResultCache::Write() {
  Transaction write(*database_, Transaction::Kind::Write);
  const std::int64_t today = Today();
  Statement environment(*database_,
                        "INSERT INTO environments(key, lastUsedDay) VALUES(?1, ?2) ON "
                        "CONFLICT(key) DO UPDATE SET lastUsedDay = excluded.lastUsedDay");
  environment.Bind(1, key_).Bind(2, today).Run();
  const bool created = !environment_;
  Statement which(*database_, "SELECT id FROM environments WHERE key = ?1");
  which.Bind(1, key_);
  if (!which.Step()) throw DatabaseError(SQLITE_CORRUPT, "the key was not written");
  const std::int64_t id = which.Integer(0);

  Statement addLibrary(*database_,
                       "INSERT OR IGNORE INTO libraries(file, device, inode, size, modified, "
                       "changed, mode) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  Statement libraryId(*database_,
                      "SELECT id FROM libraries WHERE file = ?1 AND device = ?2 AND inode = ?3 "
                      "AND size = ?4 AND modified = ?5 AND changed = ?6 AND mode = ?7");
  Statement replaced(*database_, "DELETE FROM results WHERE environment = ?1 AND file = ?2");
  Statement result(*database_,
                   "INSERT INTO results(environment, file, device, inode, size, modified, "
                   "changed, mode, libraries, name, failureCode, failureMessage) VALUES(?1, ?2, "
                   "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  Statement text(*database_, "INSERT INTO texts(result, before, after) VALUES(?1, ?2, ?3)");
  Statement document(*database_, "INSERT INTO documents(result, object) VALUES(?1, ?2)");
  Statement registration(*database_,
                         (std::string("INSERT INTO registrations(") + kRegistrationColumns +
                          ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                             .c_str());
  for (const Pending& pending : pending_) {
    std::vector<std::int64_t> libraries;
    for (const Library& library : pending.libraries) {
      addLibrary.Bind(1, library.file);
      BindIdentity(addLibrary, 2, library.identity).Run();
      addLibrary.Reset();
      libraryId.Bind(1, library.file);
      BindIdentity(libraryId, 2, library.identity);
      if (!libraryId.Step()) throw DatabaseError(SQLITE_CORRUPT, "a library was not written");
      libraries.push_back(libraryId.Integer(0));
      libraryId.Reset();
    }
    replaced.Bind(1, id).Bind(2, pending.file).Run();
    replaced.Reset();
    result.Bind(1, id).Bind(2, pending.file);
    BindIdentity(result, 3, pending.identity).BindBytes(9, PackIds(libraries));
    if (pending.report) {
      result.Bind(10, pending.report->name);
      if (const std::optional<ModuleFailure>& failure = pending.report->failure)
        result.Bind(11, static_cast<std::int64_t>(failure->code)).Bind(12, failure->message);
    }
    result.Run();
    result.Reset();
    if (!pending.report) continue;
    const std::int64_t row = database_->LastInsertedRow();
    text.Bind(1, row).BindBytes(2, pending.text.before).BindBytes(3, pending.text.after).Run();
    text.Reset();
    document.Bind(1, row).BindBytes(2, pending.json.before).Run();
    document.Reset();
    for (std::size_t position = 0; position < pending.registrations.size(); ++position) {
      const RegistrationRow& entry = pending.registrations[position];
      registration.Bind(1, row).Bind(2, static_cast<std::int64_t>(position));
      if (entry.companion) registration.Bind(3, *entry.companion);
      registration.Bind(4, entry.table).Bind(5, entry.tableSize);
      if (entry.entryIndex) registration.Bind(6, *entry.entryIndex);
      registration.Bind(7, std::int64_t{entry.returnsModule});
      if (entry.identifier) registration.Bind(8, *entry.identifier);
      if (entry.name) registration.Bind(9, *entry.name);
      registration.Bind(10, std::int64_t{entry.dictionaryBinds})
          .Bind(11, std::int64_t{entry.dictionaryFindsName})
          .Run();
      registration.Reset();
    }
  }
  if (created) Tidy(today);
  write.Commit();
  environment_ = id;
}

void ResultCache::Failed(const std::exception& error) {
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  if (database && database->Damaged() && database_ && !madeAnew_ && mayMakeAnew_) {
    warn_("the result cache " + file_ + " is not used: " + error.what() + "; it is made anew");
    try {
      MakeAnew();
      LoadEnvironment();
      return;
    } catch (const std::exception& again) {
      warn_("the result cache " + file_ + " cannot be made anew: " + again.what());
    }
  } else {
    warn_("the result cache " + file_ + " is not used: " + Shortened(error.what()));
  }
  database_.reset();
  ForgetServed();
}

void ResultCache::ForgetServed() {
  served_.clear();
  servedIndex_.clear();
  nextServed_ = 0;
  sections_.clear();
  taken_.clear();
  sectionsFrom_ = 0;
}
