/*
 * Refuses a file with a problem by throwing, its path leading the message.
 */
#include "ModuleImage.h"

#include "InspectFailure.h"

void CheckModuleFile(const std::string& path) {
  if (const std::optional<std::string> problem = ImageProblem(ReadModuleFile(path)))
    throw InspectFailure(ExitCode::NotLoadable, path + " " + *problem + "; not loaded");
}
