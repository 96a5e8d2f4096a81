/*
 * Lays out module reports, demo runs, module lists and find results as plain text. The renderers
 * pass one growing string to the Append helpers, which add whole lines at its end; a table's rows
 * are gathered first, because a column's width depends on all of them. TerminalText is applied to
 * a cell before it is padded, so that the width is that of the escaped form. A run's report comes
 * in pieces: TextSection gives the two halves of a module's section, TextRunLines what goes
 * between them, and TextEnd the close. IsTerminalText checks finished text against the same
 * character rules.
 */
#include "ReportOutput.h"
#include "ReportSections.h"

#include "Soundness.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Row = std::vector<std::string>;

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
  // `at` may be at most the size of the text, since substr throws beyond it. A result of zero or
  // less becomes 0, which callers take as "no whole sequence here".
  const int length = Utf8SequenceAt(std::string_view(text).substr(at));
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// Whether the whole UTF-8 sequence of `length` bytes at `at` is a control
// that is not shown as itself: a C1 control (U+0080 to U+009F), which some
// terminals obey, or one that reorders or hides what follows it: the
// direction marks, embeddings, overrides and isolates (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) and the line and paragraph
// separators (U+2028, U+2029). A name holding one could read as another.
bool IsHidingControl(const std::string& text, std::size_t at, std::size_t length) {
  // Plain char may be signed, and then a byte such as 0xe2 would compare as negative and match
  // none of the constants below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  // U+0080 to U+009F are encoded as c2 80 to c2 9f, so c2 9b is a control and c2 a0 (U+00A0) is
  // not; d8 9c is U+061C. A length of 0 reads no byte and ends as false.
  if (length == 2)
    return (byte(0) == 0xc2 && byte(1) < 0xa0) || (byte(0) == 0xd8 && byte(1) == 0x9c);
  if (length != 3 || byte(0) != 0xe2) return false;
  // e2 80 8e and 8f are U+200E and U+200F. The range a8 to ae covers U+2028 to U+202E in one test:
  // the two separators, then the embeddings and overrides.
  if (byte(1) == 0x80)
    return byte(2) == 0x8e || byte(2) == 0x8f || (byte(2) >= 0xa8 && byte(2) <= 0xae);
  return byte(1) == 0x81 && byte(2) >= 0xa6 && byte(2) <= 0xa9;
}

constexpr char kIndent[] = "    ";

// What a module wrote to its streams, each under a heading of its own and
// each line behind a bar, apart from the report.
void AppendOutput(std::string& out, const ModuleOutput& output, const char* indent) {
  // Only pointers to the two texts are held, so neither output is copied.
  const std::pair<const char*, const std::string*> streams[] = {
      {"standard output", &output.standardOutput}, {"standard error", &output.standardError}};
  for (const auto& [stream, text] : streams) {
    if (text->empty()) continue;
    out += std::string(indent) + "the module wrote to " + stream + ":\n";
    for (std::size_t start = 0; start < text->size();) {
      // The text is split before TerminalText sees it, which would escape the line feeds. "a\n\nb"
      // gives three lines, the middle one empty behind its bar; a final line feed ends the last
      // line and starts no further one.
      std::size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      out += std::string(indent) + "| " + TerminalText(text->substr(start, end - start)) + "\n";
      start = end + 1;
    }
  }
}

// Columns left-aligned, two blanks apart; no blank at the end of a line.
void AppendColumns(std::string& out, const std::vector<Row>& rows) {
  std::vector<std::size_t> widths;
  for (const Row& row : rows) {
    // Rows may differ in length, as the one for an entry that binds nothing does. The widths grow
    // to the longest row so far, and new columns start at 0.
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max(widths[column], row[column].size());
  }
  for (const Row& row : rows) {
    std::string line = kIndent;
    for (std::size_t column = 0; column < row.size(); ++column) {
      line += row[column];
      // Cells are padded to their column's width plus the two blanks between columns, except for
      // the row's last: with a width of 5, "abc" gets 4 blanks.
      if (column + 1 < row.size()) line.append(widths[column] - row[column].size() + 2, ' ');
    }
    // Blanks can still be left at the end when the last cells are empty. On a line of blanks
    // alone, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
}

// The dash stands for an absent value only; a value that is present but empty stays an empty cell.
std::string OrDash(const std::optional<std::string>& text) {
  return text ? TerminalText(*text) : "-";
}

// The order of the cells must match the heading row in AppendTable. `index` is empty for the
// second and later bindings of an entry.
Row BindingColumns(std::string index, const InterfaceBinding& binding) {
  const std::string kind =
      binding.kind ? std::to_string(*binding.kind) + " (" + KindName(*binding.kind) + ")" : "-";
  return {std::move(index),
          binding.name ? TerminalText(*binding.name) : "(no metaclass)",
          TerminalText(binding.identifier),
          OrDash(binding.framework),
          OrDash(binding.parent),
          kind,
          binding.dictionaryBinds ? "yes" : "no"};
}

// "1 entry", "2 entries".
std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "14 entries: 12 registration functions and 2 null end marks": what each
// entry counted is. A valid table's first and last entries are its end marks;
// any other null entry lies between them.
std::string EntriesText(const RegistrationTable& table) {
  // A size of 5 with 2 functions leaves 1 other null entry: "5 entries: 2 registration functions,
  // 1 null entry and 2 null end marks". A negative size counts as 0, and a size of 1 has one end
  // mark. The comparison before the subtraction keeps the unsigned result from wrapping when there
  // are more functions than the size allows.
  const std::size_t size = table.size > 0 ? static_cast<std::size_t>(table.size) : 0;
  const std::size_t functions = table.entries.size();
  const std::size_t marks = std::min<std::size_t>(size, 2);
  const std::size_t others = size > functions + marks ? size - functions - marks : 0;
  std::string text = Counted(size, "entry", "entries") + ": " +
                     Counted(functions, "registration function", "registration functions");
  if (others > 0) text += ", " + Counted(others, "null entry", "null entries");
  return text + " and " + Counted(marks, "null end mark", "null end marks");
}

void AppendTable(std::string& out, const RegistrationTable& table, const std::string& title) {
  out += "  " + title + ": " + EntriesText(table) + "\n";
  std::vector<Row> rows{
      {"entry", "interface", "identifier", "framework", "parent", "kind", "bound"}};
  for (const TableEntry& entry : table.entries) {
    const std::string index = std::to_string(entry.index);
    // An entry without bindings still gets a row, so that its index is not missing from the table.
    if (entry.bindings.empty()) rows.push_back({index, "(binds nothing)"});
    // The index stands only on an entry's first binding; the rows under it with a blank first cell
    // belong to the same entry.
    for (std::size_t at = 0; at < entry.bindings.size(); ++at)
      rows.push_back(BindingColumns(at == 0 ? index : "", entry.bindings[at]));
  }
  AppendColumns(out, rows);
  // A second pass, so that these notes follow the finished table and do not break up its columns.
  for (const TableEntry& entry : table.entries)
    if (!entry.returnsModule)
      out += std::string(kIndent) + "entry " + std::to_string(entry.index) +
             " returned an object other than its module's\n";
}

void AppendSwitches(std::string& out, const std::vector<SwitchAnswer>& switches) {
  // What counts is whether there is an answer, not its value: a switch that answers 0 is offered.
  // One offered switch is enough for the whole list to be shown, the others then as "not offered".
  const bool anyOffered = std::any_of(switches.begin(), switches.end(),
                                      [](const SwitchAnswer& answer) { return answer.answer; });
  if (!anyOffered) {
    out += "  switches: not offered by this module\n";
    return;
  }
  out += "  switches:\n";
  std::vector<Row> rows;
  rows.reserve(switches.size());
  for (const SwitchAnswer& answer : switches)
    rows.push_back({TerminalText(answer.query),
                    answer.answer ? std::to_string(*answer.answer) : "not offered"});
  AppendColumns(out, rows);
}

// Shared by a module's lines, indented by two blanks, and the demo, which passes an empty indent.
// No problems means sound.
void AppendSoundness(std::string& out, const std::vector<std::string>& problems,
                     const char* indent) {
  out += std::string(indent) + "check: " +
         (problems.empty() ? std::string("sound")
                           : "not sound: " + TerminalText(JoinProblems(problems))) +
         "\n";
}

void AppendComparison(std::string& out, const BaselineComparison& comparison) {
  out += "  compared with " + TerminalText(comparison.baseline) + ": " +
         (comparison.Compatible() ? "compatible" : "incompatible") +
         (comparison.changes.empty() ? ", no change" : "") + "\n";
  // Added is the one kind shown as allowed; a change of any other kind is listed as incompatible.
  for (const BaselineChange& change : comparison.changes)
    out += std::string(kIndent) +
           (change.kind == BaselineChange::Kind::Added ? "allowed: " : "incompatible: ") +
           TerminalText(change.detail) + "\n";
}

// "1.25 ms, 1160 KiB resident", and where it comes from.
std::string LoadText(const ModuleReport& module) {
  // `module.load` must be set, which AppendModuleHead checks before it calls. 1250 microseconds
  // give "1.25 ms", and the shift by 10 divides by 1024, so 1187840 bytes give 1160 KiB.
  char milliseconds[32];
  std::snprintf(milliseconds, sizeof milliseconds, "%.2f ms",
                static_cast<double>(module.load->microseconds) / 1000);
  return std::string(milliseconds) + ", " + std::to_string(module.load->residentBytes >> 10) +
         " KiB resident" + (module.cached ? " (cached: not loaded in this run)" : "");
}

// One line, only when the child's sandbox lacked a required protection.
void AppendSandbox(std::string& out, const std::optional<SandboxLevel>& sandbox) {
  // Silent both when no sandbox level was recorded and when the level is complete.
  if (!sandbox || sandbox->Complete()) return;
  std::string missing;
  // kProtections is indexed by the enumerator's value, so its order has to follow that of
  // Protection.
  for (const Protection protection : sandbox->Missing())
    missing += std::string(missing.empty() ? "" : ", ") +
               kProtections[static_cast<std::size_t>(protection)].key;
  out += "  sandbox: incomplete (Landlock ABI " + std::to_string(sandbox->landlockAbi) +
         "), missing " + missing + "\n";
}

// The lines of a module up to what a run adds: its name and file, then its
// failure or what its inspection found.
void AppendModuleHead(std::string& out, const ModuleReport& module) {
  out += TerminalText(module.name) + (module.cached ? " (cached)\n" : "\n");
  out += "  file:   " + (module.file.empty() ? std::string("-") : TerminalText(module.file)) + "\n";
  AppendSandbox(out, module.sandbox);
  // A failed module ends here, so its marker, tables, switches and load are not printed. The name,
  // file and sandbox lines come first and are there for it too.
  if (module.failure) {
    out += "  not inspected: " + TerminalText(module.failure->message) + "\n";
    return;
  }
  out += "  marker: " + TerminalText(module.markerSymbol) + " answers " +
         std::to_string(module.markerAnswer) + "\n";
  if (module.tables.empty())
    out += "  registration table: none, the library builds no module object\n";
  for (std::size_t at = 0; at < module.tables.size(); ++at) {
    // A single table has no number; with three, the second is titled "registration table 2 of 3".
    const std::string title = module.tables.size() == 1
                                  ? std::string("registration table")
                                  : "registration table " + std::to_string(at + 1) + " of " +
                                        std::to_string(module.tables.size());
    AppendTable(out, module.tables[at], title);
  }
  // For a library loaded along with the module, only the total of its bindings over all tables and
  // entries is given, not the tables themselves.
  for (const CompanionTables& companion : module.loadedWith) {
    std::size_t bindings = 0;
    for (const RegistrationTable& table : companion.tables)
      for (const TableEntry& entry : table.entries) bindings += entry.bindings.size();
    out += "  loaded with it: " + TerminalText(companion.file) + " (" +
           Counted(bindings, "binding", "bindings") + ")\n";
  }
  AppendSwitches(out, module.switches);
  if (module.load) out += "  load: " + LoadText(module) + "\n";
}

std::string OutText(const DemoOut& out) {
  switch (out.state) {
    case DemoOut::State::Unchanged:
      return "unchanged";
    case DemoOut::State::Null:
      return "null";
    case DemoOut::State::Container:
      return out.container;
  }
  // Reached only by a value outside the enumeration, as each state named above returns.
  return "";
}

void AppendCall(std::string& out, const DemoCall& call) {
  std::string line = "  " + TerminalText(CallText(call));
  // A call that did not raise must carry a result, because the other branch dereferences it
  // unchecked.
  if (call.raised)
    line +=
        " raised " + TerminalText(call.raised->type) + " (" + TerminalText(call.raised->what) + ")";
  else
    line += " -> " + ResultName(*call.result);
  if (call.out) line += ", out: " + TerminalText(OutText(*call.out));
  // The first change opens the list and later ones follow a comma, as in "; references changed: a
  // 1 -> 2, b 3 -> 2". A balanced call adds nothing.
  for (std::size_t at = 0; at < call.unbalanced.size(); ++at) {
    const ReferenceChange& change = call.unbalanced[at];
    line += at == 0 ? "; references changed: " : ", ";
    line += change.component + " " + std::to_string(change.before) + " -> " +
            std::to_string(change.after);
  }
  out += line + '\n';
  for (const std::string& written : call.report)
    out += std::string(kIndent) + TerminalText(written) + '\n';
}

// The collisions that name the module `name`.
std::vector<const RegistrationConflict*> CollisionsOf(
    const std::vector<RegistrationConflict>& collisions, const std::string& name) {
  // The pointers lead into `collisions`, which must outlive the result and stay unchanged while it
  // is used. A collision is found once even when several of its registrations name the module.
  std::vector<const RegistrationConflict*> found;
  for (const RegistrationConflict& collision : collisions)
    if (std::any_of(collision.registrations.begin(), collision.registrations.end(),
                    [&](const Registration& registration) { return registration.module == name; }))
      found.push_back(&collision);
  return found;
}

// The end of a report of a run: its faults once more, then its summary.
void AppendEnd(std::string& out, const std::vector<RunFault>& faults,
               const std::optional<RunSummary>& summary) {
  // The heading is left out with the list when there are no faults, and the summary is left out
  // when the run has none.
  if (!faults.empty()) {
    out += "\nfaults:\n";
    for (const RunFault& fault : faults) out += "  " + TerminalText(fault.message) + "\n";
  }
  if (summary) out += "\n" + SummaryLine(*summary) + "\n";
}

// "2 timed out, 10; 1 not found, 3".
std::string CountsText(const CodeCounts& counts) {
  std::string text;
  // Pairs are parted by semicolons because each has a comma of its own before the code's number.
  for (const auto& [code, count] : counts)
    text += (text.empty() ? "" : "; ") + std::to_string(count) + " " + FactsOf(code).label + ", " +
            std::to_string(static_cast<int>(code));
  return text;
}

// Gives 0 for no counts, by which SummaryLine leaves the whole part out.
std::size_t Total(const CodeCounts& counts) {
  std::size_t total = 0;
  for (const auto& count : counts) total += count.second;
  return total;
}

}  // namespace

std::string SummaryLine(const RunSummary& summary) {
  std::vector<std::string> parts;
  // Tests that a count of sound modules exists, so "0 sound" is still printed. Without one, the
  // modules are only called inspected. With 5 modules, 4 inspected, 3 of them sound and 1 failed,
  // the line begins "summary: 5 modules: 3 sound, 1 not sound, 1 failed".
  if (summary.sound) {
    parts.push_back(std::to_string(*summary.sound) + " sound");
    // Leaves out "0 not sound" and also keeps the subtraction below from going under zero.
    if (summary.inspected > *summary.sound)
      parts.push_back(std::to_string(summary.inspected - *summary.sound) + " not sound");
  } else if (summary.modules) {
    parts.push_back(std::to_string(summary.inspected) + " inspected");
  }
  if (const std::size_t failed = Total(summary.failures))
    parts.push_back(std::to_string(failed) + " failed (" + CountsText(summary.failures) + ")");
  if (summary.incompatible)
    parts.push_back(std::to_string(summary.incompatible) + " incompatible with the baseline");
  if (const std::size_t collisions = Total(summary.collisions))
    parts.push_back(Counted(collisions, "collision", "collisions") + " (" +
                    CountsText(summary.collisions) + ")");
  if (summary.cached) parts.push_back(std::to_string(summary.cached) + " from the result cache");
  if (summary.notModules)
    parts.push_back(Counted(summary.notModules, "file", "files") +
                    " named like a module's but exporting no marker");
  if (summary.skipped) parts.push_back(Counted(summary.skipped, "entry", "entries") + " skipped");
  if (summary.foldersNotRead)
    parts.push_back(Counted(summary.foldersNotRead, "folder", "folders") + " not read");
  std::string line = "summary: " + (summary.modules ? Counted(summary.modules, "module", "modules")
                                                    : std::string("no module"));
  // The colon comes before the first part only; with no parts the line goes straight from the
  // module count to the exit status.
  for (std::size_t at = 0; at < parts.size(); ++at) line += (at ? ", " : ": ") + parts[at];
  return line + "; exit status " + std::to_string(static_cast<int>(summary.status));
}

std::string TerminalText(const std::string& text, UnsafeBytes unsafe) {
  std::string shown;
  const auto unsafeByte = [&](unsigned char byte) {
    if (unsafe == UnsafeBytes::Replaced) {
      shown += '?';
      return;
    }
    // An escape takes four characters and the terminating null, as in "\x1b", which fits in the
    // eight.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    shown += escape;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Doubling the backslash keeps the two cases apart: the byte 0x1b is shown as \x1b, while a
    // name that holds those four characters is shown as \\x1b. When replacing, a backslash falls
    // through to the printable branch.
    if (byte == '\\' && unsafe == UnsafeBytes::Escaped) {
      shown += "\\\\";
      ++at;
    } else if (byte < 0x20 || byte == 0x7f) {
      // Line feeds and tabs are controls here too, so a text of several lines must be split by the
      // caller if its lines are to remain.
      unsafeByte(byte);
      ++at;
    } else if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++at;
    } else {
      // A whole UTF-8 sequence passes, but for the controls that a
      // terminal obeys or that hide or reorder text (IsHidingControl); a
      // byte of no whole sequence is taken alone.
      const std::size_t length = Utf8SequenceLength(text, at);
      const bool control = IsHidingControl(text, at, length);
      if (length == 0 || control) {
        // A hiding control is shown byte by byte: U+202E becomes \xe2\x80\xae. A stray byte is
        // consumed alone, so that the byte after it is examined afresh and may begin a valid
        // character.
        for (std::size_t i = 0; i < (length ? length : 1); ++i)
          unsafeByte(static_cast<unsigned char>(text[at + i]));
        at += length ? length : 1;
      } else {
        shown.append(text, at, length);
        at += length;
      }
    }
  }
  return shown;
}

bool IsTerminalText(const std::string& text) {
  // Sixteen bytes at a time while they are printable ASCII or line feeds:
  // most of what is checked, at a fraction of the cost of a character at a
  // time. Each byte is tested on its own, with no carry between bytes.
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  constexpr std::uint64_t kLow = ~kHigh;
  // A high bit for each byte below `bound` (at most 0x80) whose own high
  // bit is clear.
  const auto below = [](std::uint64_t word, std::uint64_t bound) {
    // Works by the addition reaching the high bit. For a bound of 0x20 each byte gets 0x60 added:
    // 0x1f gives 0x7f and is flagged, 0x20 gives 0x80 and is not. With the high bits masked off
    // first, no sum exceeds 0xff for bounds of 1 or more, so none carries into the next byte.
    return ~(((word & kLow) + (0x80 - bound) * kOnes) | word) & kHigh;
  };
  const auto plain = [&](const char* bytes) {
    std::uint64_t word = 0;
    // Copying avoids an unaligned read through a cast pointer. The byte order of the machine does
    // not matter, as the result only says whether some byte was flagged.
    std::memcpy(&word, bytes, sizeof word);
    // The exclusive or turns a line feed into 0, the one value below 1, which takes it out of the
    // controls. The same device finds DEL in the next line.
    const std::uint64_t control = below(word, 0x20) & ~below(word ^ ('\n' * kOnes), 1);
    return ((word & kHigh) | control | below(word ^ (0x7f * kOnes), 1)) == 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    // The size test keeps both eight-byte reads inside the text. A block that is not plain is not
    // refused yet: the code below judges one character, and the fast test is tried again from the
    // next.
    if (text.size() - at >= 16 && plain(text.data() + at) && plain(text.data() + at + 8)) {
      at += 16;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return false;
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(text, at);
    // The length is tested first, as a byte of no whole sequence has no control to look for.
    if (length == 0 || IsHidingControl(text, at, length)) return false;
    at += length;
  }
  return true;
}

std::string RenderText(const DemoReport& report) {
  std::string out =
      "layout services of " + TerminalText(report.module) + ": " + TerminalText(report.file) + "\n";
  out +=
      "each scene is a sample document; under a call, indented, what it wrote to standard "
      "output\n";
  for (const DemoScene& scene : report.scenes) {
    out += "\n" + TerminalText(scene.name) + ": " + TerminalText(scene.description) + "\n";
    for (const DemoCall& call : scene.calls) AppendCall(out, call);
  }
  // The verdict is shown only when a check was asked for, so that its absence does not read as a
  // pass.
  if (report.checked) {
    out += "\n";
    AppendSoundness(out, SoundnessProblems(report), "");
  }
  // One blank line sets the streams apart, added only when at least one of them has text.
  if (!report.output.standardOutput.empty() || !report.output.standardError.empty()) out += "\n";
  AppendOutput(out, report.output, "");
  return out;
}

ModuleSection TextSection(const ModuleReport& module) {
  ModuleSection section;
  // Both halves are made from the module alone, with nothing of the run, which is what lets a
  // section be kept and used in another report.
  AppendModuleHead(section.before, module);
  AppendOutput(section.after, module.output, "  ");
  return section;
}

std::string TextRunLines(const ModuleReport& module, const InspectionReport& report) {
  std::string out;
  // A failed module has no verdict, collisions or comparison; its head already carries the
  // failure.
  if (module.failure) return out;
  if (report.checked) {
    AppendSoundness(out, SoundnessProblems(module), "  ");
    // Names missing from the dictionary get a line of their own, also under a module whose check
    // line says sound.
    if (const std::vector<std::string> names = NamesNotInDictionary(module); !names.empty())
      out += "  not found by name in the dictionary: " + TerminalText(JoinProblems(names)) + "\n";
  }
  // Collisions are shown whether or not the run was checked, and are matched by module name, so
  // two modules of one name show the same ones.
  for (const RegistrationConflict* collision : CollisionsOf(report.collisions, module.name))
    out += "  collides: " + TerminalText(collision->text) + "\n";
  if (module.comparison) AppendComparison(out, *module.comparison);
  return out;
}

std::string TextEnd(const InspectionReport& report) {
  std::string out = std::string("development stage: ") + (report.developmentStage ? "on" : "off") +
                    " (QORDevelopmentStage " + (report.developmentStage ? "is" : "is not") +
                    " \"TRUE\" in this environment, as read by qor-inspect)\n";
  // The faults come after the stage line, and the summary last of all.
  AppendEnd(out, report.faults, report.summary);
  return out;
}

std::string RenderText(const ModuleList& list) {
  std::string path;
  // Directories are joined by colons in the order of the list.
  for (const std::string& directory : list.searchPath)
    path += (path.empty() ? "" : ":") + TerminalText(directory);
  std::string out =
      (list.modules.empty() ? "no modules on the search path " : "modules on the search path ") +
      std::string("(") + (path.empty() ? "no directory" : path) + ")" +
      (list.modules.empty() ? "\n" : ":\n");
  std::vector<Row> rows;
  for (const ListedModule& module : list.modules)
    rows.push_back({TerminalText(module.name), TerminalText(module.file)});
  AppendColumns(out, rows);
  // The module count is given even when it is 0, while the other counts appear only when they are
  // not.
  std::string counts = Counted(list.modules.size(), "module", "modules");
  if (list.skipped) counts += ", " + Counted(list.skipped, "entry", "entries") + " skipped";
  if (list.unreadable)
    counts += ", " + Counted(list.unreadable, "file", "files") + " that cannot be read";
  if (list.foldersNotRead)
    counts += ", " + Counted(list.foldersNotRead, "folder", "folders") + " not read";
  return out + counts + "\n";
}

std::string RenderText(const FindReport& found) {
  std::string out;
  std::vector<Row> rows;
  for (const Registration& registration : found.registrations)
    rows.push_back({TerminalText(registration.interfaceName), registration.identifier,
                    TerminalText(registration.module), TerminalText(registration.file)});
  // No heading row here: each line is a registration, and nothing is added when none was found.
  AppendColumns(out, rows);
  AppendEnd(out, found.faults, found.summary);
  return out;
}
