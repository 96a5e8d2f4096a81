/*
 * Wraps SQLite's C calls so that a failing open, bind, step or command raises DatabaseError and
 * each handle is given back by a destructor. Statement and Transaction hold a reference to their
 * Database, which must outlive them. A statement is bound, stepped and read by column, then Reset
 * before it is bound anew.
 */
#include "ResultDatabase.h"

#include <climits>

// Only the low byte, the primary code, is kept, so Damaged can compare it: an extended 266 (a read
// error) becomes 10, SQLITE_IOERR.
DatabaseError::DatabaseError(int code, const std::string& what)
    : std::runtime_error(what), code_(code & 0xff) {}

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new database.
Database::Database(const std::string& file) {
  // One thread uses a connection; no shared cache, no mapped file (a fork
  // of this process would share the mapping).
  const int code = sqlite3_open_v2(
      file.c_str(), &handle_,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE, nullptr);
  if (code != SQLITE_OK) {
    // A failed open may still leave a handle. It owns the message, which is copied before the
    // close, and no destructor runs after a throwing constructor.
    const std::string why = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(code);
    sqlite3_close(handle_);
    handle_ = nullptr;
    throw DatabaseError(code, why);
  }
  sqlite3_extended_result_codes(handle_, 0);
}

Database::~Database() { sqlite3_close(handle_); }

void Database::Check(int code) const {
  if (code != SQLITE_OK) throw DatabaseError(code, sqlite3_errmsg(handle_));
}

void Database::Run(const char* sql) {
  Check(sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr));
}

std::int64_t Database::LastInsertedRow() const { return sqlite3_last_insert_rowid(handle_); }

Statement::Statement(const Database& database, const char* sql) : database_(database) {
  database_.Check(sqlite3_prepare_v2(database.Handle(), sql, -1, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int at, std::int64_t value) {
  database_.Check(sqlite3_bind_int64(statement_, at, value));
  return *this;
}

Statement& Statement::Bind(int at, std::string_view text) {
  if (text.size() > INT_MAX) throw DatabaseError(SQLITE_TOOBIG, "a text too long to bind");
  database_.Check(sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindBytes(int at, std::string_view bytes) {
  if (bytes.size() > INT_MAX) throw DatabaseError(SQLITE_TOOBIG, "bytes too many to bind");
  database_.Check(sqlite3_bind_blob(statement_, at, bytes.data(), static_cast<int>(bytes.size()),
                                    SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int at) {
  database_.Check(sqlite3_bind_null(statement_, at));
  return *this;
}

bool Statement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement's error is the connection's until it is reset.
  const std::string why = sqlite3_errmsg(database_.Handle());
  sqlite3_reset(statement_);
  throw DatabaseError(code, why);
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  // The result is ignored, as it only repeats an error that Step raised. Bindings survive
  // sqlite3_reset and are cleared separately.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int Statement::Type(int at) const { return sqlite3_column_type(statement_, at); }

std::int64_t Statement::Integer(int at) const { return sqlite3_column_int64(statement_, at); }

std::string_view Statement::Bytes(int at) const {
  // The bytes first, then their count, as SQLite asks.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, at));
  const int count = sqlite3_column_bytes(statement_, at);
  // An SQL NULL and an empty blob both give an empty view; Type tells them apart.
  return bytes ? std::string_view(bytes, static_cast<std::size_t>(count)) : std::string_view();
}

Transaction::Transaction(Database& database, Kind kind) : database_(database) {
  database_.Run(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  // Not through Run, which could throw out of a destructor.
  if (open_) sqlite3_exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  database_.Run("COMMIT");
  // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
  open_ = false;
}
