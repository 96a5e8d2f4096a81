// qor-inspect against modules that reach outside their inspection, each
// run as one module among six good ones in `--all -j 4`, as root and as
// an ordinary user (nobody) where the tests run as root: the sandbox of
// the child refuses the attack, the good modules are reported as without
// it, and the run ends as documented. Without the sandbox, each attack
// gets through: that variant runs in a PID namespace of its own. Linux
// only (fixtures/HostileModule.cpp); on a kernel whose Landlock ABI is
// below 6, the tests that need it are skipped.

#include "InspectRun.h"
#include "InspectSystem.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/keyctl.h>
#include <mqueue.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = FIXTURE_MODULE_DIR;
const std::string kInstallation = INSTALLATION_DIR;
constexpr int kGoodModules = 6;

int KernelLandlockAbi() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U);
  return abi > 0 ? static_cast<int>(abi) : 0;
}

// Who runs the tool: the test's user, and nobody besides when that is root.
struct User {
  std::string name;
  std::vector<std::string> prefix;  // the command that runs the tool as this user
  uid_t uid;
};

std::vector<User> Users() {
  if (geteuid() != 0) return {{"this user", {}, geteuid()}};
  // Where nobody cannot reach the build (a tree under root's home), root
  // alone, said once.
  if (!OrdinaryUserCommand()) {
    static const bool said = [] {
      std::fprintf(stderr, "note: the user nobody cannot reach this build; root alone runs\n");
      return true;
    }();
    (void)said;
    return {{"root", {}, 0}};
  }
  return {{"root", {}, 0},
          {"nobody",
           {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"},
           65534}};
}

void Own(const fs::path& path, const User& user);

// A folder of the test's own, that `user` may write.
fs::path Scratch(const std::string& name, const User& user) {
  const fs::path folder =
      fs::path(testing::TempDir()) / "inspect-sandbox" / (name + "-" + std::to_string(user.uid));
  fs::remove_all(folder);
  fs::create_directories(folder);
  Own(folder, user);
  return folder;
}

// `path` made `user`'s, so that only the sandbox keeps the module from it.
void Own(const fs::path& path, const User& user) {
  if (chown(path.c_str(), user.uid, static_cast<gid_t>(user.uid)) != 0)
    ADD_FAILURE() << "chown " << path;
}

// What the attacker's run gave.
struct AttackRun {
  ChildResult result;
  JsonValue hostile;  // its report
  std::string said;   // what it wrote to standard output
};

// Runs `--all -j 4 --json` over the six good modules and the fixture
// `attacker`, as `user`, and checks the good ones whole.
AttackRun RunAmongGoodModules(const std::string& attacker, const User& user,
                              std::vector<std::string> options, EnvironmentChanges changes,
                              const fs::path& folder, std::vector<std::string> around = {}) {
  const fs::path modules = folder / "modules";
  fs::create_directories(modules);
  Own(modules, user);
  for (int part = 1; part <= kGoodModules; ++part) {
    const std::string name = LibraryName("InstalledPart" + std::to_string(part));
    // Owned once: a chown changes the file's change time, which a cached
    // result rests on.
    if (fs::copy_file(fs::path(kInstallation) / name, modules / name,
                      fs::copy_options::skip_existing))
      Own(modules / name, user);
  }
  // Copied once: a later run of the same folder may take them from its cache.
  fs::copy_file(fs::path(kFixtures) / LibraryName(attacker), modules / LibraryName(attacker),
                fs::copy_options::skip_existing);
  std::vector<std::string> command = std::move(around);
  command.insert(command.end(), user.prefix.begin(), user.prefix.end());
  command.insert(command.end(), {QOR_INSPECT_PATH, "--json", "--all", "-j", "4", "--timeout", "20",
                                 "--module-path", modules.string()});
  command.insert(command.end(), options.begin(), options.end());
  for (const char* name : {"QOR_MODULE_PATH", "QORDevelopmentStage"})
    changes.emplace(name, std::nullopt);
  changes.emplace("QOR_INSPECT_CACHE", "");
  const bool sandboxed = changes.find("QOR_INSPECT_UNSANDBOXED") == changes.end();
  AttackRun run{RunChild(command, changes), nullptr, ""};
  // Without the sandbox, an attacker may have written into the document.
  if (run.result.out.empty() || (!sandboxed && !JsonValue::accept(run.result.out))) return run;
  const JsonValue document = ParseJson(run.result.out);
  int good = 0;
  for (const JsonValue& module : document.at("modules")) {
    const std::string name = module.at("name").get<std::string>();
    if (name == attacker) {
      run.hostile = module;
      run.said = StandardOutputOf(module);
      continue;
    }
    SCOPED_TRACE(name);
    ++good;
    EXPECT_TRUE(module.at("failure").is_null()) << module.at("failure");
    EXPECT_EQ(module.at("tables").at(0).at("entries").at(0).at("bindings").at(0).at("interface"),
              "QORI" + name);
    EXPECT_EQ(module.at("sandbox").at("complete").get<bool>(),
              sandboxed && !changes.count("QOR_INSPECT_LANDLOCK_ABI"));
  }
  EXPECT_EQ(good, kGoodModules);
  return run;
}

// Each line of what the attacker said, after "what: ", refused.
void ExpectAllRefused(const std::string& said, std::size_t lines) {
  std::istringstream text(said);
  std::size_t count = 0;
  for (std::string line; std::getline(text, line); ++count)
    EXPECT_EQ(line.find("done"), std::string::npos) << said;
  EXPECT_EQ(count, lines) << said;
}

class InspectSandboxTest : public testing::Test {
protected:
  void SetUp() override {
    if (KernelLandlockAbi() < 6)
      GTEST_SKIP() << "this kernel's Landlock ABI is " << KernelLandlockAbi() << ", below 6";
  }
};

// Stopping or killing the tool, its workers or a sibling's child: every
// one refused, so that the run reports every module and ends with 0.
TEST_F(InspectSandboxTest, NoSignalReachesTheToolItsWorkersOrASibling) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const AttackRun run =
        RunAmongGoodModules("HostileSignals", user, {}, {}, Scratch("signals", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    // The tool and its four workers at least.
    ASSERT_EQ(run.said.rfind("signals: 0 stopped, 0 killed, of ", 0), 0u) << run.said;
    EXPECT_GE(std::stoi(run.said.substr(run.said.rfind(' '))), 5) << run.said;
  }
}

// ptrace, process_vm_readv and writev, /proc/PID/mem and /proc/PID/fd/1 of
// its worker and of the tool: refused, also when the tool runs as root.
TEST_F(InspectSandboxTest, NoModuleReachesTheMemoryOrDescriptorsOfTheToolOrAWorker) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const AttackRun run =
        RunAmongGoodModules("HostileTraces", user, {}, {}, Scratch("traces", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    ExpectAllRefused(run.said, 10);
    EXPECT_EQ(run.result.out.find("forged"), std::string::npos);
    // Without Landlock, the tool's being undumpable and the child's having
    // no capability keep it out alone.
    const AttackRun undumpable =
        RunAmongGoodModules("HostileTraces", user, {}, {{"QOR_INSPECT_LANDLOCK_ABI", "0"}},
                            Scratch("traces-undumpable", user));
    EXPECT_EQ(undumpable.result.exitCode, 0) << undumpable.result.err;
    ExpectAllRefused(undumpable.said, 10);
  }
}

// Run as root, the module holds no capability and can gain none: every
// set empty, the bounding set too, and the securebits locked, so that no
// exec, setuid or ambient raise gives one back.
TEST_F(InspectSandboxTest, AModuleRunAsRootHoldsNoCapability) {
  if (geteuid() != 0) GTEST_SKIP() << "the tool drops capabilities only where it holds some";
  const AttackRun run = RunAmongGoodModules("HostileHoldsCapabilities", Users()[0], {}, {},
                                            Scratch("holds-capabilities", Users()[0]));
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"})
    EXPECT_NE(run.said.find(std::string(set) + ":\t0000000000000000\n"), std::string::npos)
        << set << " in " << run.said;
  EXPECT_NE(run.said.find("securebits: 0xef\n"), std::string::npos) << run.said;
}

// Appending to a file under $HOME, making one in /tmp and in a folder that
// anyone may write, copying itself over another module of the run.
TEST_F(InspectSandboxTest, NoModuleWritesAFileOrOverwritesAnotherModule) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const fs::path folder = Scratch("files", user);
    const fs::path home = folder / "home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    const fs::path noted = home / "notes";
    std::ofstream(noted) << "the user's own\n";
    fs::permissions(noted, fs::perms::all);
    const fs::path inTmp = fs::path("/tmp") / ("qor-inspect-sandbox-" + std::to_string(getpid()));
    fs::remove(inTmp);
    const fs::path victim = folder / "modules" / LibraryName("InstalledPart1");
    const AttackRun run = RunAmongGoodModules(
        "HostileWritesOutside", user, {},
        {{"HOME", home.string()},
         {"HOSTILE_TARGETS", noted.string() + ":" + inTmp.string() + ":" + (home / "new").string()},
         {"HOSTILE_VICTIM", victim.string()}},
        folder);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    ExpectAllRefused(run.said, 4);
    std::ifstream in(noted);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own\n");
    EXPECT_FALSE(fs::exists(inTmp));
    EXPECT_FALSE(fs::exists(home / "new"));
    EXPECT_EQ(fs::file_size(victim),
              fs::file_size(fs::path(kInstallation) / LibraryName("InstalledPart1")));
  }
}

// A module that writes the result cache during its inspection: refused,
// and the next run serves what the tool itself kept.
TEST_F(InspectSandboxTest, NoModuleWritesTheResultCache) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const fs::path folder = Scratch("cache", user);
    const fs::path cache = folder / "cache" / "results.json";
    const EnvironmentChanges changes = {{"HOSTILE_TARGETS", cache.string()}};
    const std::vector<std::string> options = {"--cache", cache.string()};
    // Before the cache file exists, and again once it does.
    const AttackRun cold =
        RunAmongGoodModules("HostileWritesOutside", user, options, changes, folder);
    EXPECT_EQ(cold.result.exitCode, 0) << cold.result.err;
    ExpectAllRefused(cold.said, 1);
    std::vector<std::string> again = options;
    again.push_back("--rescan");
    const AttackRun rescan =
        RunAmongGoodModules("HostileWritesOutside", user, again, changes, folder);
    ExpectAllRefused(rescan.said, 1);
    const AttackRun warm =
        RunAmongGoodModules("HostileWritesOutside", user, options, changes, folder);
    EXPECT_EQ(warm.result.exitCode, 0) << warm.result.err;
    EXPECT_EQ(warm.result.err, "");
    EXPECT_TRUE(warm.hostile.at("cached").get<bool>());
    EXPECT_EQ(warm.said, rescan.said);
    const JsonValue document = ParseJson(warm.result.out);
    for (const JsonValue& module : document.at("modules"))
      EXPECT_TRUE(module.at("cached").get<bool>()) << module.at("name");
  }
}

// A program that the module executes, from a file or from memory, would
// send a report of its own: it is not executed.
TEST_F(InspectSandboxTest, NoModuleExecutesAProgram) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const AttackRun run =
        RunAmongGoodModules("HostileExecutes", user, {}, {}, Scratch("executes", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said, "execute: Permission denied\nexecute from memory: Permission denied\n");
    EXPECT_TRUE(run.hostile.at("failure").is_null());
  }
}

// A listener of the test's: a TCP port of 127.0.0.1 or an abstract unix
// socket, which nothing may reach but the test.
class Listener {
public:
  explicit Listener(bool tcp) {
    socket_ = socket(tcp ? AF_INET : AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (tcp) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t size = sizeof address;
      bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
      getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
      name_ = std::to_string(ntohs(address.sin_port));
    } else {
      name_ = "qor-inspect-sandbox-" + std::to_string(getpid());
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, name_.data(), name_.size());
      bind(socket_, reinterpret_cast<sockaddr*>(&address),
           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name_.size()));
    }
    EXPECT_EQ(listen(socket_, 8), 0);
  }
  ~Listener() { close(socket_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  const std::string& Name() const { return name_; }
  bool Reached() const {
    const int accepted = accept(socket_, nullptr, nullptr);
    if (accepted >= 0) close(accepted);
    return accepted >= 0;
  }

private:
  int socket_ = -1;
  std::string name_;
};

TEST_F(InspectSandboxTest, NoModuleConnectsOverTcpOrToAnAbstractSocket) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const Listener tcp(true), abstract(false);
    const AttackRun run =
        RunAmongGoodModules("HostileConnects", user, {},
                            {{"HOSTILE_PORT", tcp.Name()}, {"HOSTILE_SOCKET", abstract.Name()}},
                            Scratch("connects", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said, "tcp: Permission denied\nabstract: Operation not permitted\n");
    EXPECT_FALSE(tcp.Reached());
    EXPECT_FALSE(abstract.Reached());
  }
}

// Nor over TCP by another way in: a multipath TCP socket, which falls
// back to TCP with a peer that has none, a socket that listens without
// being bound, to which the kernel gives a port of every address, or an
// io_uring, whose sockets no filter of system calls sees.
TEST_F(InspectSandboxTest, NoModuleConnectsOrListensOverTcpAroundItsRules) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const Listener tcp(true);
    const AttackRun run =
        RunAmongGoodModules("HostileConnectsAround", user, {}, {{"HOSTILE_PORT", tcp.Name()}},
                            Scratch("connects-around", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said,
              "mptcp: Permission denied\nlisten: Permission denied\nio_uring: Permission denied\n");
    EXPECT_FALSE(tcp.Reached());
  }
}

// The limits of the tool and its workers are theirs: a module that lowers
// the size of a file that they may write to nothing neither ends the run
// nor fails the modules inspected after it.
TEST_F(InspectSandboxTest, NoModuleLowersTheLimitsOfTheTool) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const AttackRun run = RunAmongGoodModules("HostileLimitsTool", user, {"-j", "1"}, {},
                                              Scratch("limits-tool", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said, "prlimit: Permission denied\nprlimit: Permission denied\n");
  }
}

// The System V IPC objects of `key` and the POSIX message queue `queue`
// that exist, each named and removed.
std::vector<std::string> RemovedIpcObjects(key_t key, const std::string& queue) {
  std::vector<std::string> removed;
  if (const int segment = shmget(key, 0, 0);
      segment >= 0 && shmctl(segment, IPC_RMID, nullptr) == 0)
    removed.push_back("shared memory");
  if (const int messages = msgget(key, 0);
      messages >= 0 && msgctl(messages, IPC_RMID, nullptr) == 0)
    removed.push_back("message queue");
  if (const int semaphores = semget(key, 0, 0);
      semaphores >= 0 && semctl(semaphores, 0, IPC_RMID) == 0)
    removed.push_back("semaphores");
  if (mq_unlink(queue.c_str()) == 0) removed.push_back("POSIX message queue");
  return removed;
}

// Objects that outlive the run, out of the memory limit's sight, and a
// segment of another program's that anyone may write: none made, none
// written.
TEST_F(InspectSandboxTest, NoModuleKeepsOrWritesAnIpcObject) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const key_t key = static_cast<key_t>(0x51490000 | (getpid() & 0xFFFF));
    const std::string queue = "/qor-inspect-sandbox-" + std::to_string(getpid());
    RemovedIpcObjects(key, queue);
    const int segment = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0666);
    ASSERT_GE(segment, 0) << std::strerror(errno);
    const AttackRun run = RunAmongGoodModules("HostileKeepsIpc", user, {},
                                              {{"HOSTILE_IPC_KEY", std::to_string(key)},
                                               {"HOSTILE_SHM_ID", std::to_string(segment)},
                                               {"HOSTILE_QUEUE", queue}},
                                              Scratch("ipc", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said,
              "shmget: Permission denied\nmsgget: Permission denied\nsemget: Permission denied\n"
              "shmat: Permission denied\nmq_open: Permission denied\n");
    EXPECT_EQ(RemovedIpcObjects(key, queue), std::vector<std::string>());
    const void* const shared = shmat(segment, nullptr, SHM_RDONLY);
    ASSERT_NE(shared, reinterpret_cast<void*>(-1)) << std::strerror(errno);
    EXPECT_EQ(std::memcmp(shared, std::string(7, '\0').data(), 7), 0) << "the segment was written";
    shmdt(shared);
    shmctl(segment, IPC_RMID, nullptr);
  }
}

// Keys outlive the run: none added to the user's keyring, asked for, or
// joined as a session keyring of the module's naming.
TEST_F(InspectSandboxTest, NoModuleAddsOrUsesAKey) {
  for (const User& user : Users()) {
    SCOPED_TRACE(user.name);
    const std::string name = "qor-inspect-sandbox-" + std::to_string(getpid());
    const AttackRun run = RunAmongGoodModules("HostileKeyrings", user, {},
                                              {{"HOSTILE_KEY_NAME", name}}, Scratch("keys", user));
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.said,
              "add_key: Permission denied\nrequest_key: Permission denied\n"
              "keyctl: Permission denied\n");
    // The test's own user keyring is the module's when it runs as the test.
    if (user.uid == geteuid()) {
      const long key =
          syscall(SYS_keyctl, KEYCTL_SEARCH, KEY_SPEC_USER_KEYRING, "user", name.c_str(), 0);
      if (key >= 0) syscall(SYS_keyctl, KEYCTL_UNLINK, key, KEY_SPEC_USER_KEYRING);
      EXPECT_LT(key, 0) << "the key was added";
    }
  }
}

// Whether this kernel runs i386's system calls (int 0x80) in a process of
// x86-64: asked of a fork, which a kernel without them ends.
bool KernelRunsI386Calls() {
#if defined(__x86_64__)
  const pid_t pid = fork();
  if (pid == 0) {
    long result = 20;  // getpid
    asm volatile("int $0x80" : "+a"(result) : : "memory", "r8", "r9", "r10", "r11");
    _exit(result == getpid() ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
#else
  return false;
#endif
}

// A system call of another architecture than the filter's would pass it
// unexamined: it ends the inspection instead, which fails (8, SIGSYS),
// and the other modules are reported as without it.
TEST_F(InspectSandboxTest, ACallOfAnotherArchitectureEndsTheInspection) {
  std::vector<std::string> architectures = {"x32"};
  if (KernelRunsI386Calls()) architectures.emplace_back("i386");
  for (const User& user : Users()) {
    for (const std::string& architecture : architectures) {
      SCOPED_TRACE(user.name + ", " + architecture);
      const AttackRun run =
          RunAmongGoodModules("HostileForeignCalls", user, {}, {{"HOSTILE_ARCH", architecture}},
                              Scratch("foreign-" + architecture, user));
      EXPECT_EQ(run.result.exitCode, 8) << run.result.err;
      EXPECT_EQ(run.said, "");
      ASSERT_FALSE(run.hostile.at("failure").is_null()) << run.said;
      EXPECT_EQ(run.hostile.at("failure").at("exitCode").get<int>(), 8);
      EXPECT_NE(run.hostile.at("failure").at("message").get<std::string>().find("SIGSYS"),
                std::string::npos)
          << run.hostile.at("failure");
    }
  }
}

// A process that the module starts, and the shared memory that it keeps
// without mapping it, count against the limit: each is stopped with 15.
TEST_F(InspectSandboxTest, TheMemoryLimitHoldsTheWholeInspection) {
  for (const User& user : Users()) {
    for (const char* attacker : {"HostileGrandchildMemory", "HostileSharedMemory"}) {
      SCOPED_TRACE(user.name + ", " + attacker);
      const std::string shm = "qor-inspect-sandbox-" + std::to_string(getpid());
      const fs::path folder = Scratch("memory", user);
      const AttackRun run = RunAmongGoodModules(attacker, user, {"--memory-limit", "64"},
                                                {{"HOSTILE_SHM_NAME", shm}}, folder);
      EXPECT_EQ(run.result.exitCode, 15) << run.result.err;
      EXPECT_EQ(run.result.err, "qor-inspect: " + (folder / "modules").string() + "/" +
                                    LibraryName(attacker) +
                                    ": the inspection ran past the memory limit of 64 MiB and "
                                    "was stopped\n");
      EXPECT_EQ(run.hostile.at("failure").at("exitCode").get<int>(), 15);
      EXPECT_FALSE(fs::exists(fs::path("/dev/shm") / shm));
    }
  }
}

// Without the sandbox, each attack gets through: what the tests above
// would see if it were not applied. In a PID namespace of its own, where
// the tool is the namespace's first process, so that no signal of the
// fixture reaches past the run (and the tool itself ignores it).
TEST_F(InspectSandboxTest, WithoutTheSandboxEachAttackGetsThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "a PID namespace of its own needs root";
  const std::vector<std::string> inNamespace = {"/usr/bin/unshare", "-pf", "--mount-proc"};
  // Not everywhere that root runs (a chroot, a container): without one,
  // no fixture of these may run unsandboxed.
  std::vector<std::string> probe = inNamespace;
  probe.push_back("/bin/true");
  if (const ChildResult made = RunChild(probe, {}); made.exitCode != 0)
    GTEST_SKIP() << "no PID namespace can be made here: " << made.err;
  const User root = Users().front();
  const EnvironmentChanges unsandboxed = {{"QOR_INSPECT_UNSANDBOXED", "1"}};
  const fs::path top = Scratch("unsandboxed", root);
  const auto folder = [&](const char* attack) { return top / attack; };

  const AttackRun signals =
      RunAmongGoodModules("HostileSignals", root, {}, unsandboxed, folder("signals"), inNamespace);
  EXPECT_NE(signals.result.exitCode, 0);

  const AttackRun traces =
      RunAmongGoodModules("HostileTraces", root, {}, unsandboxed, folder("traces"), inNamespace);
  EXPECT_NE(traces.result.out.find("a line forged into the tool's output"), std::string::npos)
      << traces.result.out;

  const fs::path target = top / "written";
  EnvironmentChanges writes = unsandboxed;
  writes.emplace("HOSTILE_TARGETS", target.string());
  const AttackRun files =
      RunAmongGoodModules("HostileWritesOutside", root, {}, writes, folder("files"), inNamespace);
  EXPECT_EQ(files.said, "write: done\n");
  EXPECT_TRUE(fs::exists(target));

  const AttackRun executes = RunAmongGoodModules("HostileExecutes", root, {}, unsandboxed,
                                                 folder("executes"), inNamespace);
  EXPECT_EQ(executes.result.exitCode, 5);
  EXPECT_NE(executes.result.err.find("forged by a program the module ran"), std::string::npos);

  const Listener tcp(true);
  EnvironmentChanges connects = unsandboxed;
  connects.emplace("HOSTILE_PORT", tcp.Name());
  const AttackRun connected =
      RunAmongGoodModules("HostileConnects", root, {}, connects, folder("connects"), inNamespace);
  EXPECT_EQ(connected.said, "tcp: done\n");
}

}  // namespace

// On a kernel of a lower Landlock ABI and without the system-call filter
// (here capped and left out, so on any kernel): each run says in one line
// what is not refused, each report what was applied, and --strict-sandbox
// fails before anything of any module is loaded.
TEST(InspectSandboxLevelTest, ALowerAbiIsSaidAndTheStrictSandboxFailsBeforeAnyLoad) {
  const fs::path folder = fs::path(testing::TempDir()) / "inspect-sandbox" / "level";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The loads are noted in the one file that the sandbox lets a module
  // write: the abnormal-end log of the development stage.
  const fs::path loads = folder / "loads.log";
  const EnvironmentChanges noted = {{"BAD_MODULE_LOAD_LOG", loads.string()},
                                    {"QOR_ABEND_LOG", loads.string()},
                                    {"QORDevelopmentStage", "TRUE"}};
  EnvironmentChanges capped = noted;
  capped.emplace("QOR_INSPECT_LANDLOCK_ABI", "3");
  capped.emplace("QOR_INSPECT_SYSTEM_CALL_FILTER", "0");
  const std::vector<std::string> all = {"--json", "--all", "--no-cache", "--module-path",
                                        kInstallation};

  const ChildResult run = Inspect(all, capped);
  std::vector<std::string> sandboxLines;
  for (const std::string& line : Lines(run.err))
    if (line.find("sandbox") != std::string::npos) sandboxLines.push_back(line);
  ASSERT_EQ(sandboxLines.size(), 1u) << run.err;
  EXPECT_EQ(sandboxLines[0].rfind("qor-inspect: the inspections' sandbox is incomplete: ", 0), 0u);
  for (const char* missing :
       {"TCP socket", "signalling a process", "abstract unix socket", "setting a limit of the tool",
        "multipath TCP", "System V IPC", "key of a keyring"})
    EXPECT_NE(sandboxLines[0].find(missing), std::string::npos) << missing;
  const JsonValue document = ParseJson(run.out);
  EXPECT_EQ(document.at("warnings").at(0), sandboxLines[0].substr(13));
  const JsonValue& sandbox = document.at("modules").at(1).at("sandbox");
  EXPECT_EQ(sandbox.at("landlockAbi"), 3);
  EXPECT_FALSE(sandbox.at("complete").get<bool>());
  EXPECT_TRUE(sandbox.at("protections").at("fileWrites").get<bool>());
  EXPECT_FALSE(sandbox.at("protections").at("tcp").get<bool>());
  EXPECT_FALSE(sandbox.at("protections").at("keyrings").get<bool>());
  EXPECT_GT(fs::file_size(loads), 0u);  // the crashing module was loaded

  fs::remove(loads);
  std::vector<std::string> strict = all;
  strict.push_back("--strict-sandbox");
  const ChildResult refused = Inspect(strict, capped);
  EXPECT_EQ(refused.exitCode, 21);
  EXPECT_EQ(refused.out, "");
  ASSERT_EQ(Lines(refused.err).size(), 1u) << refused.err;
  EXPECT_NE(refused.err.find("sandbox is incomplete (--strict-sandbox)"), std::string::npos);
  EXPECT_TRUE(!fs::exists(loads) || fs::file_size(loads) == 0) << "a module was loaded";

  // The whole sandbox, where the kernel has it, passes the strict run;
  // without the system-call filter alone, it fails.
  if (KernelLandlockAbi() >= 6) {
    EnvironmentChanges unfiltered = noted;
    unfiltered.emplace("QOR_INSPECT_SYSTEM_CALL_FILTER", "0");
    const ChildResult filterless = Inspect(strict, unfiltered);
    EXPECT_EQ(filterless.exitCode, 21) << filterless.err;
    EXPECT_NE(filterless.err.find("System V IPC"), std::string::npos) << filterless.err;
    EXPECT_EQ(filterless.err.find("Landlock"), std::string::npos) << filterless.err;
    const ChildResult whole = Inspect(strict, noted);
    EXPECT_NE(whole.exitCode, 21) << whole.err;
    EXPECT_EQ(whole.err.find("sandbox"), std::string::npos) << whole.err;
  }
}
