/*
 * Builds its reports anew on each call, so that a test may change its copy, and pairs filled
 * values with empty ones so that a form that loses either shows it.
 */
#ifndef SampleReports_h
#define SampleReports_h

// Reports for the tests of the report layer's forms: one with every field
// set (texts with controls and bytes of no UTF-8 among them), one of a
// failure, and one empty.

#include "ModuleInspection.h"

#include <vector>

inline ModuleReport FullReport() {
  ModuleReport report;
  report.name = "Sample";
  report.file = "/modules/libSample.so";
  // The byte 0xff occurs in no UTF-8 text and 0x1b starts a terminal's escape sequence, so these
  // outputs try how a form handles raw bytes and controls.
  report.output = {"out \x1b[2J\n", "err \xff"};
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Sample";
  report.markerAnswer = 1;
  const InterfaceBinding bound{"5A3B1C00-3333-4444-8555-666677778801",
                               "QORISample",
                               "Frame",
                               "QORBaseUnknown",
                               1,
                               true,
                               true};
  const InterfaceBinding bare{"5A3B1C00-3333-4444-8555-666677778802", {}, {}, {}, {}, false, false};
  // Empty lists stand at two depths: the first table's first entry has no bindings, and the second
  // table has no entries.
  report.tables = {{4, {{0, true, {}}, {1, false, {bound, bare}}}}, {2, {}}};
  report.loadedWith = {{"/lib/libOther.so", {{3, {{1, false, {bound}}}}}}};
  // One switch has a value and one has none, which a form must keep apart from zero.
  report.switches = {{"NoV4ContCreation", 1}, {"Slope", std::nullopt}};
  report.load = LoadCost{1234, 1u << 20};
  report.libraries = {"/lib/libc.so.6", "/lib/libOther.so"};
  report.cached = true;
  report.comparison = BaselineComparison{
      "base.json",
      {{BaselineChange::Kind::Added, "QORINew", "QORINew is new"},
       {BaselineChange::Kind::Changed, "QORISample", "QORISample has another parent"}}};
  SandboxLevel sandbox;
  sandbox.landlockAbi = 6;
  sandbox.applied.fill(true);
  report.sandbox = sandbox;
  return report;
}

inline std::vector<ModuleReport> SampleReports() {
  ModuleReport failed;
  failed.name = "Failed";
  failed.file = "/modules/libFailed.so";
  failed.failure = ModuleFailure{ExitCode::NotLoadable, "not loadable: \"x\""};
  return {FullReport(), failed, ModuleReport()};
}

#endif
