#ifndef ResultDatabase_h
#define ResultDatabase_h

// The SQLite database that the result cache is kept in: a connection, its
// statements and its transactions, each an owner that gives its handle
// back on every path, exceptions included. Only ResultCache.cpp uses it.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// What SQLite answered to a call that did not succeed.
class DatabaseError : public std::runtime_error {
public:
  DatabaseError(int code, const std::string& what);
  // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
  int Code() const { return code_; }
  // Whether the file is damaged or no database at all: it cannot be read
  // as a database, whatever is asked of it.
  bool Damaged() const { return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB; }

private:
  int code_;
};

// One connection to a database file.
class Database {
public:
  // Opens `file` for reading and writing, or raises DatabaseError.
  explicit Database(const std::string& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return handle_; }
  // Runs `sql`, statements without results; raises DatabaseError.
  void Run(const char* sql);
  // Raises DatabaseError for `code` unless it is SQLITE_OK.
  void Check(int code) const;
  std::int64_t LastInsertedRow() const;

private:
  sqlite3* handle_ = nullptr;
};

// A prepared statement of a connection.
class Statement {
public:
  Statement(const Database& database, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Values for the parameters, numbered from 1; each stays bound until
  // the next Reset. Texts and bytes are copied.
  Statement& Bind(int at, std::int64_t value);
  Statement& Bind(int at, std::string_view text);
  Statement& BindBytes(int at, std::string_view bytes);
  Statement& BindNull(int at);

  // The next row: true when there is one, false at the end. Raises
  // DatabaseError.
  bool Step();
  // Runs the statement to its end, for one that returns no row.
  void Run();
  // Ready to run again, with no value bound.
  void Reset();

  // The column `at` of the row, numbered from 0. A text or bytes view
  // holds until the next Step or Reset.
  int Type(int at) const;
  std::int64_t Integer(int at) const;
  std::string_view Bytes(int at) const;

private:
  const Database& database_;
  sqlite3_stmt* statement_ = nullptr;
};

// A transaction of a connection: rolled back when it ends without Commit.
class Transaction {
public:
  enum class Kind {
    Read,   // deferred: a shared lock from the first read on
    Write,  // immediate: the lock of a writer at once, waited for
  };
  Transaction(Database& database, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

private:
  Database& database_;
  bool open_ = true;
};

#endif
