#include "ModuleFileCheck.h"

#include "File.h"
#include "InspectFailure.h"
#include "ModuleImage.h"
#include "SystemError.h"

void CheckModuleFile(const std::string& path) {
  std::string image;
  try {
    image = ReadModuleFile(path);
  } catch (const SystemError& error) {
    throw InspectFailure(error.Cause() == SystemError::Kind::NotFound ? ExitCode::ModuleNotFound
                                                                      : ExitCode::NotLoadable,
                         error.what());
  }
  if (const std::optional<std::string> problem = SystemImageReader().Problem(image))
    throw InspectFailure(ExitCode::NotLoadable, path + " " + *problem + "; not loaded");
}
