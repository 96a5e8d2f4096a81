#ifndef ReportSections_h
#define ReportSections_h

// The pieces of a run's report that ReportWriter (ReportOutput.cpp) puts
// together, one set per format, from ReportText.cpp and ReportJson.cpp.
// Only the writers of this layer use them.

#include "ReportOutput.h"

#include <string>

ModuleSection TextSection(const ModuleReport& module);
// What a run adds to a module's text between its section's two parts.
std::string TextRunLines(const ModuleReport& module, const InspectionReport& report);
// After the last module: the development stage, the faults, the summary.
std::string TextEnd(const InspectionReport& report);

ModuleSection JsonSection(const ModuleReport& module);
// The document up to its first module, and from after its last one.
std::string JsonBeginning();
std::string JsonEnd(const InspectionReport& report, bool anyModule);

#endif
