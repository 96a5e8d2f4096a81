/*
 * Sends each kind of report to its text or JSON writer. The four Render overloads share one
 * template, where overload resolution picks the RenderText and RenderJson for the document's type,
 * and a value outside the enumeration gets text.
 */
#include "ReportOutput.h"

namespace {

template <class Document>
std::string RenderIn(ReportFormat format, const Document& document) {
  switch (format) {
    case ReportFormat::Text:
      return RenderText(document);
    case ReportFormat::Json:
      return RenderJson(document);
  }
  return RenderText(document);
}

}  // namespace

std::string Render(ReportFormat format, const InspectionReport& report) {
  return RenderIn(format, report);
}

std::string Render(ReportFormat format, const DemoReport& report) {
  return RenderIn(format, report);
}

std::string Render(ReportFormat format, const ModuleList& list) { return RenderIn(format, list); }

std::string Render(ReportFormat format, const FindReport& found) { return RenderIn(format, found); }
