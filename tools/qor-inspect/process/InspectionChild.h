#ifndef InspectionChild_h
#define InspectionChild_h

// Each module is loaded and inspected in a child process of the tool, a
// second run of this program with the hidden option --inspect-child, so
// that nothing the module's code does (write to the tool's streams, crash,
// end the process, hang) reaches the tool's own process. The child hands
// its report to the parent over a channel of its own, in the tool's binary
// form (ReportBinary.h); the channel takes JSON too, the form in which a
// child sends a failure and the demo's report. The module's standard
// output and standard error are captured apart.

#include "DemoReport.h"
#include "ModuleFileCheck.h"
#include "ModuleInspection.h"
#include "Process.h"
#include "SandboxLevel.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The hidden option, followed by '=' and the channel (a file descriptor).
inline constexpr char kChildOption[] = "--inspect-child";

// What one module's inspection may take: its time, and what it may use of
// the system.
struct InspectionLimits {
  std::chrono::milliseconds time;
  ProcessLimits process;
};

// The level of the sandbox that PrepareSandbox prepared for every child;
// nothing before it, or on a system without one.
std::optional<SandboxLevel> ChildrenSandbox();

// Inspects the checked file in a child process, which is handed that very
// file and stopped once it runs past a limit. Its report is outside input:
// it is refused (Misreported) unless it is one whole report or failure,
// within kChannelLimit, that keeps to the rules of ReportValidity.h and
// agrees with what the file itself says (Contradictions). `report.failure`
// says why the module could not be inspected: the child's own failure
// (NotLoadable, NotAModule, RegistrationFailed, FileChanged, ...), a
// signal, an exit, a limit (Signalled, ExitedItself, TimedOut,
// LimitReached), or the refusal. Raises InspectFailure (Failed) when no
// child can be started.
ModuleReport InspectInChild(const CheckedModuleFile& checked, const InspectionLimits& limits);

// Runs the layout services demo of the checked file in a child process (see
// InspectInChild). Raises InspectFailure for what keeps the demo from
// running, NoLayoutServices included.
DemoReport DemoInChild(const CheckedModuleFile& checked, const InspectionLimits& limits);

// The parent's reading of what a child left, `end`: InspectInChild and
// DemoInChild without the child. A report that is refused, or a failure,
// is the result's failure, or for the demo raised as InspectFailure.
ModuleReport TakeReport(const ToolProcessEnd& end, const CheckedModuleFile& checked,
                        const InspectionLimits& limits);
DemoReport TakeDemoReport(const ToolProcessEnd& end, const CheckedModuleFile& checked,
                          const InspectionLimits& limits);

// The child's side, the whole of its run (on POSIX in a fork of its
// parent, called at once): confines itself (ConfineChild) before anything
// of the module runs, inspects `file` (see InspectModule) or, with a
// `runDemo`, runs the demo of `file` through it (the demo is the command
// line's to bring in, so that nothing here depends on it), and writes the
// result to `channel`. Ends the process at once with the child's exit
// status, running no exit-time code of the module's.
[[noreturn]] void RunAsInspectionChild(const std::string& channel, const std::string& file,
                                       const ProcessLimits& limits,
                                       const std::function<DemoReport()>& runDemo);

#endif
