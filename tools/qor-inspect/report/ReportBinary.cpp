/*
 * Turns a module report into a run of bytes and back. The Visit overloads give the field order of
 * each struct once, and Writer and Reader both walk them, so the two sides cannot drift apart. The
 * bytes carry no names, tags or version, which means that a field's place and type alone say what
 * it is. Writing goes over the report twice, first to count and then to append; reading checks
 * sizes, flags, counts, enumerations and text before it uses them.
 */
#include "ReportBinary.h"

#include "Utf8.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace {

// A count of bytes or of items.
using Length = std::uint32_t;

// Lets one Visit serve both ways: T is deduced as const for the Writer and as mutable for the
// Reader. The exact match also keeps a struct without a Visit of its own from compiling.
template <class T, class Struct>
using IfIs = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, Struct>>;

// Every field of each struct of a report, in the order written: the one
// list that the writer and the reader both go through, `io` being either.
template <class Io, class T>
IfIs<T, InterfaceBinding> Visit(Io& io, T& binding) {
  io(binding.identifier, binding.name, binding.framework, binding.parent, binding.kind,
     binding.dictionaryBinds, binding.dictionaryFindsName);
}
template <class Io, class T>
IfIs<T, TableEntry> Visit(Io& io, T& entry) {
  io(entry.index, entry.returnsModule, entry.bindings);
}
template <class Io, class T>
IfIs<T, RegistrationTable> Visit(Io& io, T& table) {
  io(table.size, table.entries);
}
template <class Io, class T>
IfIs<T, CompanionTables> Visit(Io& io, T& companion) {
  io(companion.file, companion.tables);
}
template <class Io, class T>
IfIs<T, SwitchAnswer> Visit(Io& io, T& answer) {
  io(answer.query, answer.answer);
}
template <class Io, class T>
IfIs<T, ModuleFailure> Visit(Io& io, T& failure) {
  io(failure.code, failure.message);
}
template <class Io, class T>
IfIs<T, ModuleOutput> Visit(Io& io, T& output) {
  io(output.standardOutput, output.standardError);
}
template <class Io, class T>
IfIs<T, LoadCost> Visit(Io& io, T& load) {
  io(load.microseconds, load.residentBytes);
}
template <class Io, class T>
IfIs<T, BaselineChange> Visit(Io& io, T& change) {
  io(change.kind, change.interfaceName, change.detail);
}
template <class Io, class T>
IfIs<T, BaselineComparison> Visit(Io& io, T& comparison) {
  io(comparison.baseline, comparison.changes);
}
template <class Io, class T>
IfIs<T, SandboxLevel> Visit(Io& io, T& sandbox) {
  io(sandbox.landlockAbi, sandbox.applied, sandbox.memory);
}
template <class Io, class T>
IfIs<T, ModuleReport> Visit(Io& io, T& report) {
  io(report.name, report.file, report.failure, report.output, report.markerSymbol,
     report.markerAnswer, report.tables, report.loadedWith, report.switches, report.load,
     report.libraries, report.cached, report.comparison, report.sandbox);
}

// The largest value of each enumeration written, which a read holds it to;
// an enumeration not named here is no field of a report until it is.
template <class Enum>
constexpr int kLastOf = -1;
// A kind added after Changed must be named here, or the writer would still send it and the reader
// refuse it. The check in the reader needs the enumerators to run from 0 without gaps.
template <>
constexpr int kLastOf<BaselineChange::Kind> = static_cast<int>(BaselineChange::Kind::Changed);
template <>
constexpr int kLastOf<MemoryScope> = static_cast<int>(MemoryScope::Processes);

// Where a Writer puts the bytes: appended to a string, or only counted,
// so that the string is made to its size at once.
struct Appending {
  std::string& out;
  void Append(const char* bytes, std::size_t size) { out.append(bytes, size); }
};
struct Counting {
  std::size_t size = 0;
  void Append(const char*, std::size_t more) { size += more; }
};

template <class Sink>
class Writer {
public:
  explicit Writer(Sink& sink) : sink_(sink) {}

  template <class... Fields>
  void operator()(const Fields&... fields) {
    (Field(fields), ...);
  }

private:
  template <class T>
  std::enable_if_t<std::is_arithmetic_v<T>> Field(const T& value) {
    // The bytes go out in the machine's own order and size, without padding between fields.
    sink_.Append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Field(const std::string& text) {
    // Well-formed text is written without a copy. Ill-formed text is repaired first, because the
    // reader refuses a whole report over it, and the count must be that of the repaired bytes.
    if (IsWellFormedUtf8(text)) return Text(text);
    std::string wellFormed;
    AppendWellFormedUtf8(wellFormed, text);
    Text(wellFormed);
  }
  void Text(const std::string& text) {
    Count(text.size());
    sink_.Append(text.data(), text.size());
  }
  // Being no template, this overload wins over the one for enumerations: an exit code travels as a
  // full int and is checked with IsExitCode, not against kLastOf.
  void Field(const ExitCode& code) { Field(static_cast<int>(code)); }
  template <class T>
  std::enable_if_t<std::is_enum_v<T>> Field(const T& value) {
    static_assert(kLastOf<T> >= 0 && kLastOf<T> <= UINT8_MAX,
                  "an enumeration that a read can hold");
    Field(static_cast<std::uint8_t>(value));
  }
  template <class T>
  void Field(const std::optional<T>& value) {
    Field(value.has_value());
    if (value) Field(*value);
  }
  template <class T>
  void Field(const std::vector<T>& items) {
    Count(items.size());
    for (const T& item : items) Field(item);
  }
  template <class T, std::size_t N>
  void Field(const std::array<T, N>& items) {
    for (const T& item : items) Field(item);
  }
  template <class T>
  std::enable_if_t<std::is_class_v<T>> Field(const T& value) {
    Visit(*this, value);
  }
  void Count(std::size_t count) {
    // Raises rather than cutting the count short, which would make the reader take the wrong bytes
    // for what follows.
    if (count > UINT32_MAX) throw std::length_error("a report too large to be handed over");
    Field(static_cast<Length>(count));
  }

  Sink& sink_;
};

// The fewest bytes that a T takes in this form: those of one whose texts
// and lists are all empty and that gives nothing optional.
template <class T>
std::size_t FewestBytes() {
  // Found by running the counting writer over an empty T, once for each type, so it follows the
  // Visit lists by itself. A SwitchAnswer takes 5 bytes: 4 for the count of its empty query and 1
  // for the flag of its absent answer.
  static const std::size_t fewest = [] {
    Counting counted;
    Writer<Counting> writer(counted);
    writer(T{});
    return counted.size;
  }();
  return fewest;
}

class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Used() const { return at_; }

  template <class... Fields>
  void operator()(Fields&... fields) {
    (Field(fields), ...);
  }

private:
  [[noreturn]] static void Refuse(const char* why) { throw std::runtime_error(why); }
  const char* Take(std::size_t size) {
    // at_ never passes the end, so the subtraction cannot wrap, while at_ + size could.
    if (size > bytes_.size() - at_) Refuse("it ends early");
    const char* taken = bytes_.data() + at_;
    at_ += size;
    return taken;
  }
  void Field(bool& value) {
    // The flag is looked at as a char before it becomes a bool, since a bool made of any other
    // byte would be undefined.
    const char flag = *Take(1);
    if (flag != 0 && flag != 1) Refuse("it holds a flag that is neither 0 nor 1");
    value = flag == 1;
  }
  template <class T>
  std::enable_if_t<std::is_arithmetic_v<T>> Field(T& value) {
    // Copied rather than cast, because a field may start at any address, aligned or not.
    std::memcpy(&value, Take(sizeof value), sizeof value);
  }
  void Field(std::string& text) {
    const std::size_t size = Count(1);
    text.assign(Take(size), size);
    if (!IsWellFormedUtf8(text)) Refuse("it holds text that is not UTF-8");
  }
  void Field(ExitCode& code) {
    int number = 0;
    Field(number);
    if (!IsExitCode(number)) Refuse("it holds an exit code that the tool has not");
    code = static_cast<ExitCode>(number);
  }
  template <class T>
  std::enable_if_t<std::is_enum_v<T>> Field(T& value) {
    std::uint8_t number = 0;
    Field(number);
    if (number > kLastOf<T>) Refuse("it holds a value that its kind has not");
    value = static_cast<T>(number);
  }
  template <class T>
  void Field(std::optional<T>& value) {
    bool present = false;
    Field(present);
    if (!present) return value.reset();
    // The value is made in place first and then filled; its own fields may still refuse the bytes.
    Field(value.emplace());
  }
  template <class T>
  void Field(std::vector<T>& items) {
    // No count past what the bytes left can hold makes a vector of it.
    items.resize(Count(FewestBytes<T>()));
    for (T& item : items) Field(item);
  }
  template <class T, std::size_t N>
  void Field(std::array<T, N>& items) {
    for (T& item : items) Field(item);
  }
  template <class T>
  std::enable_if_t<std::is_class_v<T>> Field(T& value) {
    Visit(*this, value);
  }
  // A count of things of at least `smallest` bytes each.
  std::size_t Count(std::size_t smallest) {
    Length count = 0;
    Field(count);
    // Dividing avoids the overflow that count times smallest could bring. With 12 bytes left and
    // items of at least 5 bytes, a count of 2 passes and 3 is refused before any memory is taken
    // for it.
    if (count > (bytes_.size() - at_) / smallest) Refuse("it holds a count past its bytes");
    return count;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

void AppendBinary(std::string& out, const ModuleReport& report) {
  // Measuring with the same Writer gives the exact size, repaired texts included, so the string
  // grows once at most. A report too large raises here, before anything is appended to `out`.
  Counting counted;
  Writer<Counting> measure(counted);
  Visit(measure, report);
  out.reserve(out.size() + counted.size);
  Appending appending{out};
  Writer<Appending> writer(appending);
  Visit(writer, report);
}

ModuleReport ModuleReportFromBinary(std::string_view bytes, std::size_t& used) {
  Reader reader(bytes);
  ModuleReport report;
  Visit(reader, report);
  // Set only after a full read. Bytes past this point are no error here; the caller decides what
  // they mean.
  used = reader.Used();
  return report;
}
