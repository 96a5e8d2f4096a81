#include "BaselineFile.h"

#include "InspectFailure.h"
#include "ReportJson.h"

#include <fstream>
#include <iterator>

std::vector<ModuleReport> ReadBaseline(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InspectFailure(ExitCode::BadUsage, "--compare: cannot read " + file);
  const Json document = Json::parse(std::istreambuf_iterator<char>(in), {}, nullptr, false);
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
