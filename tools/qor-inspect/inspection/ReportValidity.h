#ifndef ReportValidity_h
#define ReportValidity_h

// What an inspection's child sends is outside input: a module's code ran in
// that process and could write anything to the channel. These are the
// rules that a report must keep to be taken; the bounds are far above what
// any real module produces.

#include "DemoReport.h"
#include "InspectFailure.h"
#include "ModuleInspection.h"

#include <optional>
#include <string>
#include <vector>

// The longest text of a report that is taken: a name, a message, a line.
inline constexpr std::size_t kLongestReportText = 4096;
// The longest failure message shown; a longer one is cut to it.
inline constexpr std::size_t kLongestFailureMessage = 1000;

// Why `report` cannot be what an inspection made: a count out of range, a
// text too long, an identifier not of its form, a switch the tool does not
// ask, an entry out of its table, a comparison with a baseline (the run's
// to make). One text each; empty when it can be.
std::vector<std::string> ReportDefects(const ModuleReport& report);
std::vector<std::string> ReportDefects(const DemoReport& report);

// The part of ReportDefects that holds the registration tables, the
// module's and those of the libraries loaded with it: what a report that
// carries only its registrations (one the result store holds for --check
// and --find) is held to.
std::vector<std::string> RegistrationDefects(const ModuleReport& report);

// The highest Landlock ABI that a report is taken with: far past the
// kernels' own.
inline constexpr int kHighestLandlockAbi = 1000;

// Why `sandbox` cannot be what a run applied: an ABI out of range, or a
// protection claimed that its ABI does not offer. ReportDefects applies it
// to a report that holds one (a report from the cache; the parent puts its
// own in a child's).
std::vector<std::string> SandboxDefects(const SandboxLevel& sandbox);

// Whether a child may end with the failure `code`: only the causes that an
// inspection finds in the child itself. The others (the time limit, a
// signal, the checks of --check and --compare, a report refused) are the
// parent's to find.
bool IsChildFailure(ExitCode code);

// `message` cut to kLongestFailureMessage bytes, saying so.
std::string Shortened(const std::string& message);

#endif
