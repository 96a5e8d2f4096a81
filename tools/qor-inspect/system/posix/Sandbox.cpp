#include "Sandbox.h"

#include "Descriptors.h"
#include "SandboxEntry.h"
#include "SystemCallFilter.h"
#include "SystemError.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Landlock's interface, as the kernel defines it (the system's headers may
// be older than the kernel, and lack the later fields and rights).
struct RulesetAttributes {
  std::uint64_t handledFileAccess;
  std::uint64_t handledNetworkAccess;
  std::uint64_t scoped;
};
struct PathBeneath {
  std::uint64_t allowedAccess;
  std::int32_t parent;
} __attribute__((packed));

constexpr std::uint32_t kCreateRulesetVersion = 1;
constexpr int kRulePathBeneath = 1;

constexpr std::uint64_t Bit(int bit) { return std::uint64_t{1} << bit; }
// Execution (bit 0) is handled and granted nowhere.
constexpr std::uint64_t kWriteFile = Bit(1);
constexpr std::uint64_t kReadFile = Bit(2);
constexpr std::uint64_t kReadDirectory = Bit(3);

// Every right of the file system that the ABI knows: the rights from
// ABI 1 (execute to make a symbolic link), then refer (2), truncate (3),
// device ioctls (5), connecting to a unix socket (9).
std::uint64_t FileRightsOf(int abi) {
  std::uint64_t rights = Bit(13) - 1;
  if (abi >= 2) rights |= Bit(13);
  if (abi >= 3) rights |= Bit(14);
  if (abi >= 5) rights |= Bit(15);
  if (abi >= 9) rights |= Bit(16);
  return rights;
}

// TCP bind and connect (4), UDP bind and send (10).
std::uint64_t NetworkRightsOf(int abi) {
  std::uint64_t rights = 0;
  if (abi >= 4) rights |= Bit(0) | Bit(1);
  if (abi >= 10) rights |= Bit(2) | Bit(3);
  return rights;
}

// Abstract unix sockets and signals, each to the child's own domain (6).
std::uint64_t ScopesOf(int abi) { return abi >= 6 ? Bit(0) | Bit(1) : 0; }

int LandlockAbiOfKernel() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

// A positive whole number from the environment, for the tool's tests.
std::optional<int> TestSetting(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 1000) return std::nullopt;
  return static_cast<int>(value);
}

[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + std::strerror(errno));
}

void AddRule(int rules, const char* path, std::uint64_t rights, int flags) {
  const Descriptor parent(open(path, O_PATH | O_CLOEXEC | flags));
  if (parent.Get() < 0) Fail(std::string("cannot name ") + path + " to the sandbox");
  const PathBeneath rule{rights, parent.Get()};
  if (syscall(SYS_landlock_add_rule, rules, kRulePathBeneath, &rule, 0) != 0)
    Fail(std::string("cannot grant ") + path + " in the sandbox");
}

// The Landlock rules of every child: read everywhere (a dependency may
// live wherever the loader finds one, and reading changes nothing), write
// only the one file, and nothing else of what the ABI can refuse.
int MakeRules(int abi, const std::optional<std::string>& writableFile) {
  const RulesetAttributes attributes{FileRightsOf(abi), NetworkRightsOf(abi), ScopesOf(abi)};
  // A kernel before ABI 4 knows only the first field; before 6, two.
  const std::size_t size = abi >= 6 ? sizeof attributes : abi >= 4 ? 16 : 8;
  const Descriptor made(
      static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, size, 0)));
  if (made.Get() < 0) Fail("cannot make the sandbox's rules");
  // Above the descriptors that a child's are moved to, so that no move
  // there overwrites it.
  const int rules = fcntl(made.Get(), F_DUPFD_CLOEXEC, kSandboxDescriptor + 1);
  if (rules < 0) Fail("cannot keep the sandbox's rules");
  try {
    AddRule(rules, "/", kReadFile | kReadDirectory, O_DIRECTORY);
    if (writableFile) AddRule(rules, writableFile->c_str(), kWriteFile, 0);
  } catch (...) {
    close(rules);
    throw;
  }
  return rules;
}

// The file that the children may write, made for the user alone when
// missing; never truncated. A regular file alone: a FIFO would hold every
// child that opens it (and this open too, were it blocking), a device is
// no log.
void MakeWritableFile(const std::string& path) {
  const Descriptor file(
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  struct stat status {};
  // A FIFO that no one reads refuses a non-blocking open with ENXIO.
  if ((file.Get() < 0 && errno == ENXIO) ||
      (file.Get() >= 0 && fstat(file.Get(), &status) == 0 && !S_ISREG(status.st_mode)))
    throw SystemError(SystemError::Kind::Refused,
                      "cannot use " + path + " as the abnormal-end log: it is no regular file");
  if (file.Get() < 0) Fail("cannot make " + path);
}

bool HoldsCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return true;
  return data[0].permitted || data[1].permitted || data[0].effective || data[1].effective ||
         data[0].inheritable || data[1].inheritable;
}

int LastCapability() {
  for (int capability = 0;; ++capability)
    if (prctl(PR_CAPBSET_READ, capability, 0, 0, 0) < 0) return capability - 1;
}

// Locks the securebits and empties the bounding set of this process, while
// CAP_SETPCAP is still held: no exec, setuid or ambient raise gives a
// capability back. Done once in the tool, whose workers and children
// inherit both: each drop is a system call that makes new credentials,
// and a child dropping all of them took about 55 µs. The tool keeps the
// capabilities that it holds, and executes nothing. False when this
// process may not.
bool LockCapabilities(int lastCapability) {
  constexpr unsigned long locked = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                                   SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED |
                                   SECBIT_NO_CAP_AMBIENT_RAISE | SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;
  if (prctl(PR_SET_SECUREBITS, locked, 0, 0, 0) != 0) return false;
  for (int capability = 0; capability <= lastCapability; ++capability)
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  return true;
}

struct Prepared {
  std::optional<SandboxFacts> facts;
  int rules = -1;                // the Landlock rules, kept open for every child
  bool noNewPrivileges = false;  // also without Landlock: no setuid program gives any
  bool dropCapabilities = false;
  bool capabilitiesLocked = false;  // the securebits and bounding set, in this process
  int lastCapability = CAP_LAST_CAP;
  bool redumpable = false;  // the child makes itself dumpable for the parent's watch
};

// The system-call filter, installed in this process, the tool, so that
// every worker and child inherits it: installed in each child, it would
// cost each about 0.1 ms (the kernel compiles and checks the program
// anew, and frees it at the child's end), inherited nothing. The tool
// makes none of the calls that it refuses. False when the system cannot
// filter, and the run then says what is missing.
bool FilterThisProcess() {
  const std::vector<sock_filter> program = MakeSystemCallFilter();
  // A filter needs no_new_privs (or CAP_SYS_ADMIN); the tool executes
  // nothing, so that it loses nothing by it.
  return !program.empty() && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         InstallSystemCallFilter(program);
}

Prepared& State() {
  static Prepared prepared;
  return prepared;
}

}  // namespace

std::optional<SandboxFacts> PrepareSandbox(const SandboxRequest& request) {
  Prepared& prepared = State();
  if (prepared.facts) return prepared.facts;
  SandboxFacts facts;
  if (TestSetting("QOR_INSPECT_UNSANDBOXED").value_or(0) == 0) {
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) Fail("cannot close the tool to its modules");
    facts.notDumpable = true;
    prepared.noNewPrivileges = true;
    prepared.dropCapabilities = HoldsCapabilities();
    prepared.lastCapability = LastCapability();
    if (prepared.dropCapabilities)
      prepared.capabilitiesLocked = LockCapabilities(prepared.lastCapability);
    facts.noCapabilities = true;
    int abi = LandlockAbiOfKernel();
    if (const std::optional<int> most = TestSetting("QOR_INSPECT_LANDLOCK_ABI"))
      abi = std::min(abi, *most);
    if (abi > 0) {
      if (request.writableFile) MakeWritableFile(*request.writableFile);
      prepared.rules = MakeRules(abi, request.writableFile);
      // Landlock keeps every other process out of a sandboxed child, its
      // siblings too; without it, the child stays undumpable.
      prepared.redumpable = true;
      facts.landlockAbi = abi;
    }
    if (TestSetting("QOR_INSPECT_SYSTEM_CALL_FILTER").value_or(1) != 0)
      facts.systemCallFilter = FilterThisProcess();
  }
  prepared.facts = facts;
  return prepared.facts;
}

const std::optional<SandboxFacts>& PreparedSandbox() { return State().facts; }

int SandboxRules() { return State().rules; }

const char* EnterSandbox(int rules) {
  const Prepared& prepared = State();
  if (prepared.dropCapabilities) {
    // The child holds what the tool held: where the tool could not, neither can it.
    if (!prepared.capabilitiesLocked) return "cannot lock the securebits and drop the bounding set";
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0)
      return "cannot clear the ambient capabilities";
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2]{};
    if (syscall(SYS_capset, &header, none) != 0) return "cannot drop the capabilities";
  }
  if (prepared.noNewPrivileges && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return "cannot refuse new privileges";
  if (rules >= 0) {
    if (syscall(SYS_landlock_restrict_self, rules, 0) != 0) return "cannot enter the sandbox";
    close(rules);
  }
  // Inside its sandbox the child reaches no other process; its parent,
  // outside, may then read its descriptors for the memory watch.
  if (prepared.redumpable && prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0)
    return "cannot open the child to its watch";
  return nullptr;
}
