/*
 * Reads back the report that --compare measures against: the text is parsed, its kind and format
 * are checked, and only then are its modules converted.
 */
#include "BaselineFile.h"

#include "InspectFailure.h"
#include "ReportJson.h"

std::vector<ModuleReport> BaselineOf(const std::string& text, const std::string& file) {
  // Parsing without exceptions gives a discarded value for bad text, which the handler below still
  // asks to word its message.
  const Json document = Json::parse(text, nullptr, false);
  try {
    if (document.is_discarded()) throw std::runtime_error("not JSON");
    if (document.at("document") != "inspection" || document.at("format") != kJsonFormat)
      throw std::runtime_error("not an inspection report of format " + std::to_string(kJsonFormat));
    return document.at("modules").get<std::vector<ModuleReport>>();
  } catch (const std::exception& error) {
    throw InspectFailure(
        ExitCode::BadUsage,
        "--compare: " + file + " is " +
            (document.is_discarded() ? std::string("not JSON")
                                     : "not a report of its kind: " + std::string(error.what())));
  }
}
