#ifndef Sandbox_h
#define Sandbox_h

// What keeps a module under inspection from changing anything outside its
// own process: the tool's own processes closed to the module, and the
// child that loads it confined before the load. system/posix/Sandbox.cpp
// holds the one implementation (Linux: Landlock, capabilities, no new
// privileges, a system-call filter); system/windows/Sandbox.cpp has none
// to offer.

#include <optional>
#include <string>

// What the run asks of the sandbox.
struct SandboxRequest {
  // The one file that a child may write, created (mode 0600) if missing:
  // the abnormal-end log of the development stage.
  std::optional<std::string> writableFile;
};

// What every child is held to.
struct SandboxFacts {
  bool notDumpable = false;     // the tool and its workers, and so no child reaches them
  bool noCapabilities = false;  // the child holds none: dropped, or never held
  // The Landlock ABI whose every right the child's rules handle: no file
  // written but the writable one, no program executed, no TCP (from 4),
  // signals and abstract sockets scoped to the child (6), no unix socket
  // of the file system (9), no UDP (10); 0 without Landlock.
  int landlockAbi = 0;
  // The system-call filter (posix/SystemCallFilter.h): no limit of another
  // process set, no multipath TCP, no listening, no System V IPC or POSIX
  // message queue, no keyring; no call of another architecture.
  bool systemCallFilter = false;
};

// In the tool, before its first child or worker exists: makes this process
// undumpable (which its forks keep), so that no other process of its user
// can trace it or open its memory or descriptors, holds it to the
// system-call filter (which its forks keep too: the tool makes none of the
// calls that it refuses), and prepares what every child that
// RunToolProcess starts enters before anything else runs there.
// Returns what the children are held to; nothing on a system without a
// sandbox (Windows). Environment variables, for the tool's own tests,
// lower it: QOR_INSPECT_LANDLOCK_ABI=N uses at most ABI N,
// QOR_INSPECT_SYSTEM_CALL_FILTER=0 leaves the filter out, and
// QOR_INSPECT_UNSANDBOXED=1 applies nothing at all. Raises SystemError
// (Refused) when the writable file cannot be made or is no regular file.
std::optional<SandboxFacts> PrepareSandbox(const SandboxRequest& request);

// What PrepareSandbox prepared; nothing before it, or without a sandbox.
const std::optional<SandboxFacts>& PreparedSandbox();

#endif
