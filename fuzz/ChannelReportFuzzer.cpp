// Fuzzes qor-inspect's reading of what an inspection's child sends on its
// channel, which a module's code could have written: the first byte says
// whether the child inspected ('r') or ran the demo (anything else), the
// rest is the channel (JSON, or after a NUL a report in the tool's binary
// form). Whatever the bytes, the reading ends in a report or
// a failure, never an exception that escapes; a failure has a cause that
// the parent may give; and the text written of it is well-formed UTF-8
// without a control character but the line feed, the JSON valid.

#include "InspectFailure.h"
#include "InspectionChild.h"
#include "ModuleFileCheck.h"
#include "Process.h"
#include "ReportOutput.h"
#include "TerminalSafety.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Broke(const char* rule) {
  std::fprintf(stderr, "channel reading breaks the rule: %s\n", rule);
  std::abort();
}

// The file that the child was handed: the built Brenmod, checked once.
const CheckedModuleFile& Checked() {
  static const CheckedModuleFile checked = CheckModuleFile(BRENMOD_LIBRARY_PATH, "Brenmod");
  return checked;
}

void CheckFailure(const ModuleFailure& failure) {
  switch (failure.code) {
    case ExitCode::Failed:
    case ExitCode::ModuleNotFound:
    case ExitCode::NotLoadable:
    case ExitCode::NotAModule:
    case ExitCode::RegistrationFailed:
    case ExitCode::NoLayoutServices:
    case ExitCode::FileChanged:
    case ExitCode::Misreported:
      break;
    default:
      Broke("the child chose a cause that only the parent may give");
  }
  if (failure.message.size() > 2000) Broke("a failure message was not cut short");
}

template <class Document>
void CheckWritten(const Document& document) {
  if (!IsSafeForATerminal(Render(ReportFormat::Text, document)))
    Broke("the text shows a control character");
  if (nlohmann::json::parse(Render(ReportFormat::Json, document), nullptr, false).is_discarded())
    Broke("the JSON written is not JSON");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ToolProcessEnd end;
  end.channel.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  const InspectionLimits limits{std::chrono::seconds(10), ProcessLimits{}};
  if (data[0] == 'r') {
    InspectionReport report;
    report.modules.push_back(TakeReport(end, Checked(), limits));
    if (report.modules.front().failure) CheckFailure(*report.modules.front().failure);
    CheckWritten(report);
  } else {
    try {
      CheckWritten(TakeDemoReport(end, Checked(), limits));
    } catch (const InspectFailure& failure) {
      CheckFailure(ModuleFailure{failure.Code(), failure.what()});
    }
  }
  return 0;
}
