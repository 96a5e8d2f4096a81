#ifndef SandboxLevel_h
#define SandboxLevel_h

// What the sandbox of an inspection's child holds, as a report says it:
// the protections, each applied or not. The sandbox itself is the system
// layer's (system/Sandbox.h).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The protections, written once: their order is the report's.
//
//   QOR_SANDBOX_PROTECTION(Name, key, abi, need, text)
//
// - key: its name in the report's `sandbox` object.
// - abi: the lowest Landlock ABI that offers it; 0 for one that needs none
//   (the system-call filter's: the last four).
// - need: Required when the strict sandbox fails without it; Offered when
//   only newer kernels have it, and it is applied where they do.
// - text: what it keeps the module from, for the line that names what is
//   missing.
// clang-format off
#define QOR_SANDBOX_PROTECTIONS(QOR_SANDBOX_PROTECTION) \
  QOR_SANDBOX_PROTECTION(NotDumpable,     "notDumpable",     0,  Required, \
    "tracing the tool or its workers, or reading their memory or descriptors") \
  QOR_SANDBOX_PROTECTION(NoCapabilities,  "noCapabilities",  0,  Required, \
    "using a capability of the tool's") \
  QOR_SANDBOX_PROTECTION(FileWrites,      "fileWrites",      1,  Required, \
    "writing a file (but the abnormal-end log)") \
  QOR_SANDBOX_PROTECTION(Execution,       "execution",       1,  Required, \
    "executing a program") \
  QOR_SANDBOX_PROTECTION(Tcp,             "tcp",             4,  Required, \
    "binding or connecting a TCP socket") \
  QOR_SANDBOX_PROTECTION(AbstractSockets, "abstractSockets", 6,  Required, \
    "connecting to an abstract unix socket outside its inspection") \
  QOR_SANDBOX_PROTECTION(Signals,         "signals",         6,  Required, \
    "signalling a process outside its inspection") \
  QOR_SANDBOX_PROTECTION(UnixSockets,     "unixSockets",     9,  Offered, \
    "connecting to a unix socket of the file system") \
  QOR_SANDBOX_PROTECTION(Udp,             "udp",             10, Offered, \
    "binding a UDP socket or sending from one") \
  QOR_SANDBOX_PROTECTION(OtherLimits,     "otherLimits",     0,  Required, \
    "setting a limit of the tool or its workers") \
  QOR_SANDBOX_PROTECTION(SocketsAround,   "socketsAround",   0,  Required, \
    "listening, or a socket of multipath TCP, SCTP, another family or io_uring") \
  QOR_SANDBOX_PROTECTION(IpcObjects,      "ipcObjects",      0,  Required, \
    "making or using a System V IPC object or a POSIX message queue") \
  QOR_SANDBOX_PROTECTION(Keyrings,        "keyrings",        0,  Required, \
    "adding or changing a key of a keyring")
// clang-format on

enum class Protection {
#define QOR_SANDBOX_PROTECTION_ENUM(name, key, abi, need, text) name,
  QOR_SANDBOX_PROTECTIONS(QOR_SANDBOX_PROTECTION_ENUM)
#undef QOR_SANDBOX_PROTECTION_ENUM
};

struct ProtectionFacts {
  Protection protection;
  const char* key;
  int landlockAbi;
  bool required;
  const char* text;
};

namespace sandbox_detail {
enum Need : bool { Offered = false, Required = true };
}  // namespace sandbox_detail

inline constexpr ProtectionFacts kProtections[] = {
#define QOR_SANDBOX_PROTECTION_FACTS(name, key, abi, need, text) \
  {Protection::name, key, abi, sandbox_detail::need, text},
    QOR_SANDBOX_PROTECTIONS(QOR_SANDBOX_PROTECTION_FACTS)
#undef QOR_SANDBOX_PROTECTION_FACTS
};
inline constexpr std::size_t kProtectionCount = sizeof kProtections / sizeof kProtections[0];

// How the memory limit sees the whole of an inspection.
enum class MemoryScope {
  Processes,  // the watch adds up every process of it and the shared memory they hold
};

// What the child of an inspection is held to, as its report says.
struct SandboxLevel {
  // The Landlock ABI that the child's rules were made for; 0 without them.
  int landlockAbi = 0;
  std::array<bool, kProtectionCount> applied{};
  MemoryScope memory = MemoryScope::Processes;

  bool Has(Protection protection) const { return applied[static_cast<std::size_t>(protection)]; }
  // Every Required protection applied.
  bool Complete() const;
  // The Required protections not applied, in the list's order.
  std::vector<Protection> Missing() const;
  bool operator==(const SandboxLevel& other) const {
    return landlockAbi == other.landlockAbi && applied == other.applied && memory == other.memory;
  }
  bool operator!=(const SandboxLevel& other) const { return !(*this == other); }
};

// The level of a child that is not dumpable, holds no capability, is held
// to the rules of Landlock ABI `landlockAbi` (0 for none) and, with
// `systemCallFilter`, to the filter: every protection that they offer, as
// the sandbox applies it.
SandboxLevel SandboxLevelOf(bool notDumpable, bool noCapabilities, int landlockAbi,
                            bool systemCallFilter);

// What keeps the children from one Required protection, for the line that
// says what is missing: "<text> is not refused (Landlock ABI 3; 6 needed)".
std::string MissingProtectionText(const SandboxLevel& level, Protection protection);

#endif
