#include "Sandbox.h"

// Windows offers the tool no sandbox of this kind: its children run as the
// Windows implementation of Process.h starts them, in a job object.
std::optional<SandboxFacts> PrepareSandbox(const SandboxRequest&) { return std::nullopt; }

const std::optional<SandboxFacts>& PreparedSandbox() {
  static const std::optional<SandboxFacts> none;
  return none;
}
