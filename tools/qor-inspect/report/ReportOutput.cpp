/*
 * Picks the writer for a format and assembles a run's report from pieces. ReportWriter sends the
 * opening when it is built, one module for each call of Next and the remainder in Finish, so the
 * calls must come in that order. Render of an inspection report drives the same writer into a
 * string.
 */
#include "ReportOutput.h"

#include "ReportSections.h"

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

ModuleSection WriteModuleSection(ReportFormat format, const ModuleReport& module) {
  switch (format) {
    case ReportFormat::Text:
      return TextSection(module);
    case ReportFormat::Json:
      return JsonSection(module);
  }
  return TextSection(module);
}

ReportWriter::ReportWriter(ReportFormat format, const InspectionReport& report, Sink sink)
    : format_(format), report_(report), sink_(std::move(sink)) {
  // The member is called, since the parameter `sink` has been moved from by now.
  if (format_ == ReportFormat::Json) sink_(JsonBeginning());
}

void ReportWriter::Next(const ModuleSection* kept) {
  // Throws std::out_of_range when called more often than the report has modules.
  const ModuleReport& module = report_.modules.at(next_);
  const ModuleSection written = kept ? ModuleSection() : WriteModuleSection(format_, module);
  const ModuleSection& section = kept ? *kept : written;
  switch (format_) {
    case ReportFormat::Text:
      sink_(section.before);
      sink_(TextRunLines(module, report_));
      sink_(section.after + "\n");
      break;
    case ReportFormat::Json:
      // The separator goes before a module, so the last one has no comma after it.
      sink_(next_ == 0 ? "\n" : ",\n");
      sink_(section.before);
      break;
  }
  ++next_;
}

void ReportWriter::Finish() {
  switch (format_) {
    case ReportFormat::Text:
      sink_(TextEnd(report_));
      break;
    case ReportFormat::Json:
      // With no module written, JsonEnd is told so by `next_` still being 0.
      sink_(JsonEnd(report_, next_ > 0));
      break;
  }
}

std::string Render(ReportFormat format, const InspectionReport& report) {
  std::string out;
  ReportWriter writer(format, report, [&](const std::string& piece) { out += piece; });
  for (std::size_t at = 0; at < report.modules.size(); ++at) writer.Next(nullptr);
  writer.Finish();
  return out;
}

std::string Render(ReportFormat format, const DemoReport& report) {
  return RenderIn(format, report);
}

std::string Render(ReportFormat format, const ModuleList& list) { return RenderIn(format, list); }

std::string Render(ReportFormat format, const FindReport& found) { return RenderIn(format, found); }
