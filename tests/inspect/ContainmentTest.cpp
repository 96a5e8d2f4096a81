// qor-inspect against modules that attack it (fixtures/HostileModule.cpp):
// the child that loads each is contained, and its report is taken as the
// outside input that it is. Each attack ends with its own exit code and one
// line on standard error, and the module after it in the same run is still
// reported. POSIX only: these attacks are POSIX's (those on the report's
// channel are in ReportRefusalTest.cpp, and those that every system
// contains, the file swapped after its check among them, in
// ProcessContainmentTest.cpp).

#include "InspectRun.h"
#include "InspectSystem.h"
#include "TerminalSafety.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = FIXTURE_MODULE_DIR;

std::string Fixture(const std::string& name) { return LibraryFile(kFixtures, name); }

fs::path Scratch() {
  const fs::path folder = fs::path(testing::TempDir()) / "inspect-containment";
  fs::create_directories(folder);
  return folder;
}

// Runs the tool in a new session whose controlling terminal is a fresh
// pseudo-terminal, with descriptor 9 a file appended to and 251 a pipe's
// write end, both inherited: what a careless caller hands down. Returns
// the tool's result; `terminal` gets what reached the terminal.
ChildResult RunWithTerminalAndDescriptors(const std::vector<std::string>& arguments,
                                          const std::string& secret, std::string& terminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string slaveName = ptsname(master);
  int outPipe[2], errPipe[2], leakPipe[2];
  EXPECT_EQ(pipe(outPipe), 0);
  EXPECT_EQ(pipe(errPipe), 0);
  EXPECT_EQ(pipe(leakPipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    const int file = open(secret.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    dup2(file, 9);
    dup2(leakPipe[1], 251);
    std::vector<char*> argv{const_cast<char*>(QOR_INSPECT_PATH)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    unsetenv("QOR_MODULE_PATH");
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int end : {outPipe[1], errPipe[1], leakPipe[1]}) close(end);
  ChildResult result;
  auto readAll = [](int descriptor) {
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(descriptor, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(count));
    close(descriptor);
    return text;
  };
  result.out = readAll(outPipe[0]);
  result.err = readAll(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Whatever a module got through to the terminal or the caller's pipe.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t count; (count = read(master, buffer, sizeof buffer)) > 0;)
    terminal.append(buffer, static_cast<std::size_t>(count));
  close(master);
  fcntl(leakPipe[0], F_SETFL, O_NONBLOCK);
  for (ssize_t count; (count = read(leakPipe[0], buffer, sizeof buffer)) > 0;)
    terminal.append(buffer, static_cast<std::size_t>(count));
  close(leakPipe[0]);
  return result;
}

TEST(InspectContainmentTest, TheModuleReachesNeitherTheTerminalNorTheCallersDescriptors) {
  const std::string secret = (Scratch() / "secret.txt").string();
  fs::remove(secret);
  std::string reached;
  const ChildResult terminal = RunWithTerminalAndDescriptors(
      {"--json", "--file", Fixture("HostileTerminal"), "--file", Fixture("HostileDescriptors")},
      secret, reached);
  ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
  const JsonValue report = ParseJson(terminal.out);
  // No controlling terminal in the child's own session; under Landlock, no
  // device opened for writing at all.
  const std::string terminalSeen = StandardOutputOf(report.at("modules").at(0));
  EXPECT_TRUE(terminalSeen == "terminal: No such device or address\n" ||
              terminalSeen == "terminal: Permission denied\n")
      << terminalSeen;
  // Nothing of the tool's but the streams, the channel and the module file;
  // no core dumps; the default limits of file size and of processes.
  const std::string shown = StandardOutputOf(report.at("modules").at(1));
  const std::string beyond = "processes beyond its user's: ";
  const std::size_t line = shown.find(beyond);
  ASSERT_NE(line, std::string::npos) << shown;
  EXPECT_EQ(shown.substr(0, line) + shown.substr(shown.find('\n', line) + 1),
            "descriptors: none\ncore: 0\nfile size: " + std::to_string(std::uint64_t{1024} << 20) +
                "\nmodule file: open\n");
  // 256 beyond those when the tool started its child, which it and the
  // child are since; other tests start and end processes meanwhile.
  const long long more = std::stoll(shown.substr(line + beyond.size()));
  EXPECT_GT(more, 256 - 100) << shown;
  EXPECT_LT(more, 256 + 100) << shown;
  EXPECT_EQ(reached, "");
  EXPECT_EQ(fs::file_size(secret), 0u);
}

// Loaded through its descriptor, the module still finds what it needs
// through $ORIGIN, in its own folder.
TEST(InspectContainmentTest, ALibraryThatTheModuleFindsThroughOriginIsFound) {
  const JsonValue report = InspectJson({"--file", Fixture("OriginUser")});
  EXPECT_TRUE(report.at("modules").at(0).at("failure").is_null());
  EXPECT_EQ(report.at("modules").at(0).at("marker").at("answer").get<int>(), 1);
}

// The one file that a sandboxed inspection may write, its abnormal-end
// log, is held to the size limit all the same.
TEST(InspectContainmentTest, AModuleThatWritesAFilePastTheLimitIsStoppedAndSaysSo) {
  const fs::path written = Scratch() / "written.bin";
  fs::remove(written);
  const ModuleThenBrenmod file =
      InspectThenBrenmod(Fixture("HostileWritesFile"), {"--file-size-limit", "1"},
                         {{"HOSTILE_OUTPUT", written.string()},
                          {"QOR_ABEND_LOG", written.string()},
                          {"QORDevelopmentStage", "TRUE"}});
  EXPECT_EQ(file.result.exitCode, 15);
  EXPECT_NE(file.result.err.find(Fixture("HostileWritesFile") +
                                 ": the inspection wrote a file past the size limit of 1 MiB"),
            std::string::npos)
      << file.result.err;
  EXPECT_LE(fs::file_size(written), std::uintmax_t{1} << 20);
}

// The abnormal-end log is made before any child, by the tool itself: a
// FIFO there, read or not, would hold the tool or each child that opens it
// for good. The run ends at once, in one line, and writes nothing to it.
TEST(InspectContainmentTest, AnAbnormalEndLogThatIsNoRegularFileEndsTheRunAtOnce) {
  const fs::path fifo = Scratch() / "abend.fifo";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const bool read : {false, true}) {
    SCOPED_TRACE(read ? "a FIFO that is read" : "a FIFO that no one reads");
    const int reader = read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // A tool held by the FIFO is ended, and says nothing.
    const ChildResult result =
        RunChild({"/usr/bin/timeout", "20", QOR_INSPECT_PATH, "--file", kBrenmodFile},
                 {{"QOR_ABEND_LOG", fifo.string()}, {"QORDevelopmentStage", "TRUE"}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qor-inspect: cannot use " + fifo.string() +
                              " as the abnormal-end log: it is no regular file\n");
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(::read(reader, &byte, 1), 0) << "the tool wrote to the FIFO";
      close(reader);
    }
  }
}

// A result cache that another user could write would serve what they put
// there: the tool does not use it, says so in one line, and reports.
TEST(InspectContainmentTest, ACacheThatOthersMayWriteIsNotUsed) {
  struct CacheCase {
    const char* what;
    fs::perms folder;
    std::optional<fs::perms> file;  // a file there already, of this mode
    bool used;
  };
  const std::vector<CacheCase> cases = {
      {"a folder of the user's alone", fs::perms::owner_all, std::nullopt, true},
      {"a folder that anyone may write", fs::perms::all, std::nullopt, false},
      {"a sticky folder that anyone may write, as /tmp", fs::perms::all | fs::perms::sticky_bit,
       std::nullopt, false},
      {"a folder that its group may write", fs::perms::owner_all | fs::perms::group_all,
       std::nullopt, false},
      {"a file that anyone may write", fs::perms::owner_all,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write, false},
  };
  for (const CacheCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = Scratch() / "cache" / c.what;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, c.folder);
    const fs::path cache = folder / "results.json";
    if (c.file) {
      std::ofstream(cache) << "put there by another";
      fs::permissions(cache, *c.file);
    }
    const ChildResult result = Inspect({"--cache", cache.string(), "Brenmod"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Brenmod\n"), std::string::npos);
    if (c.used) {
      EXPECT_EQ(result.err, "");
      EXPECT_TRUE(fs::exists(cache));
      continue;
    }
    const std::string why = c.file ? cache.string() + " is not a file of this user's alone"
                                   : "others may write " + folder.string();
    EXPECT_EQ(result.err,
              "qor-inspect: the result cache " + cache.string() + " is not used: " + why + "\n");
    if (c.file)
      EXPECT_EQ(fs::file_size(cache), std::string("put there by another").size());
    else
      EXPECT_FALSE(fs::exists(cache));
  }
}

}  // namespace
