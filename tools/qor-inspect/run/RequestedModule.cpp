/*
 * Builds a report from one request; a failed lookup ends up in its failure field instead of
 * reaching the caller as an exception.
 */
#include "RequestedModule.h"

#include "FileName.h"
#include "InspectFailure.h"

#include <filesystem>

namespace fs = std::filesystem;

ModuleReport RequestedModule(const ModuleRequest& request, const ModuleSource& source) {
  ModuleReport module;
  if (request.kind == ModuleRequest::Kind::File) {
    std::error_code error;
    const fs::path absolute = fs::absolute(request.text, error);
    module.name = ModuleNameOfFile(request.text);
    // Without an absolute path the text stands as given; normalizing is purely lexical, so
    // /a/./b/../c.so becomes /a/c.so and no link is resolved.
    module.file = (error ? fs::path(request.text) : absolute).lexically_normal().string();
    return module;
  }
  module.name = request.text;
  try {
    module.file = source.Find(request.text);
  } catch (const InspectFailure& failure) {
    module.failure = ModuleFailure{failure.Code(), failure.what()};
  }
  return module;
}
