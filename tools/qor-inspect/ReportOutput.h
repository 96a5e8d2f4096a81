#ifndef ReportOutput_h
#define ReportOutput_h

#include "ModuleInspection.h"

#include <string>

// The report as text for people: per module its file, marker, registration
// table as aligned columns and switches, then the development stage.
std::string RenderText(const InspectionReport& report);

// The same report as one JSON document. Every key is always present, with
// null where a value is missing, and "format" changes only when a key's
// meaning does.
std::string RenderJson(const InspectionReport& report);

#endif
