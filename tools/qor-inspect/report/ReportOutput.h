#ifndef ReportOutput_h
#define ReportOutput_h

#include "DemoReport.h"
#include "ModuleInspection.h"
#include "ModuleList.h"
#include "RegistrationIndex.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The output formats. A new one is a value here, its three writers beside
// the others, its case in each Render (the compiler names a missing one) and
// its option on the command line.
enum class ReportFormat {
  Text,  // for people
  Json,  // one JSON document (docs/qor-inspect-json.md)
};

// What --find found: the modules that register the interface of `query`,
// and the run's summary, as the inspection report has it.
struct FindReport {
  std::string query;
  std::vector<Registration> registrations;
  std::vector<RunFault> faults;
  std::optional<RunSummary> summary;
};

// The report, the demo, the list or the find in `format`.
std::string Render(ReportFormat format, const InspectionReport& report);
std::string Render(ReportFormat format, const DemoReport& report);
std::string Render(ReportFormat format, const ModuleList& list);
std::string Render(ReportFormat format, const FindReport& found);

// What of a module's section of a report is the same in every run that
// shows the module, so that it can be written once and kept (the result
// store keeps it): in text, the lines before what a run adds of its own
// (the verdict of --check, the collisions, the comparison) and the lines
// after them (what the module wrote); in JSON, the module's object as the
// document indents it, and nothing after.
struct ModuleSection {
  std::string before;
  std::string after;
};

// The section of `module`, as it is (its `cached` mark and comparison
// included), in `format`.
ModuleSection WriteModuleSection(ReportFormat format, const ModuleReport& module);

// The report of a run written a piece at a time, the same bytes as
// Render(format, report) in the end: each module in turn, from a section
// written earlier or from its report, then what follows the modules. The
// report is read at each call, so that a warning added before Finish is in
// the JSON document.
class ReportWriter {
public:
  using Sink = std::function<void(const std::string&)>;

  ReportWriter(ReportFormat format, const InspectionReport& report, Sink sink);

  // The next module of the report: from `kept`, its section written
  // earlier, when given; else from its report.
  void Next(const ModuleSection* kept);

  // What follows the last module.
  void Finish();

private:
  ReportFormat format_;
  const InspectionReport& report_;
  Sink sink_;
  std::size_t next_ = 0;
};

// How TerminalText shows what a terminal must not be given.
enum class UnsafeBytes {
  Escaped,   // as a C escape ("\x1b"), the backslash too ("\\"): nothing is lost
  Replaced,  // as '?', the backslash as it is: for one line of an error
};

// Text that came from outside the tool (a file name, a module's names and
// output, anything a child sent) as it may go to a terminal: the C0 and C1
// controls, DEL and every byte of no well-formed UTF-8 sequence shown as
// `unsafe` says, so that none moves the cursor or starts an escape
// sequence; a well-formed character passes.
std::string TerminalText(const std::string& text, UnsafeBytes unsafe = UnsafeBytes::Escaped);

// Whether `text` is as TerminalText and the text writers leave it: well-formed
// UTF-8 without a control character (C0, DEL or C1) but the line feed. What
// was written earlier and read back (a section kept) is held to it.
bool IsTerminalText(const std::string& text);

// The summary's one line: how many modules, how many sound or failed (by
// cause), the collisions, what was left out, and the exit status.
std::string SummaryLine(const RunSummary& summary);

// The report as text for people: per module its file, marker, registration
// table as aligned columns and switches, then the development stage, every
// fault again (so that they are the last thing on the screen) and the
// summary's one line.
// As JSON, one document. Every key is always present, with null where a
// value is missing, and "format" changes only when a key's meaning does.
// Both are written by ReportWriter.

// The demo as text: per scene its description, then one line per call with
// its result and out-parameter, and under it, indented, the lines that the
// call wrote to standard output.
std::string RenderText(const DemoReport& report);

// The demo as one JSON document, on the same terms as the report's.
std::string RenderJson(const DemoReport& report);

// The modules on the search path: the path, then a name and a file a line,
// then a line of counts.
std::string RenderText(const ModuleList& list);

// The same as one JSON document.
std::string RenderJson(const ModuleList& list);

// What --find found: a registration a line, its interface, identifier,
// module and file in columns, then the faults and the summary as for a
// report.
std::string RenderText(const FindReport& found);

// The same as one JSON document.
std::string RenderJson(const FindReport& found);

#endif
