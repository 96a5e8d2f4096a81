// qor-inspect's progress line, on a terminal: standard error is a
// pseudo-terminal here, standard output a pipe, as a user who redirects the
// report but watches the run has them.

#include "InspectRun.h"
#include "InspectSystem.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string out;       // the pipe
  std::string terminal;  // what reached the terminal
};

std::string ReadToTheEnd(int descriptor) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // the end, or EIO once the terminal's last user has gone
    }
  }
}

// The tool with `arguments`, its standard error on a terminal of its own.
TerminalRun InspectOnTerminal(const std::vector<std::string>& arguments) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  int output[2];
  EXPECT_EQ(pipe(output), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(terminal.c_str(), O_RDWR);
    if (slave < 0 || dup2(slave, STDERR_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0)
      _exit(127);
    close(master);
    close(output[0]);
    setenv("QOR_INSPECT_CACHE", "", 1);
    std::vector<char*> argv{const_cast<char*>(QOR_INSPECT_PATH)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  TerminalRun run;
  // The report is small, and the pipe holds it while the terminal is read.
  run.terminal = ReadToTheEnd(master);
  run.out = ReadToTheEnd(output[0]);
  close(master);
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(InspectProgressTest, ATerminalSeesOneLineThatIsClearedBeforeTheFaults) {
  const std::vector<std::string> all = {"--json", "--all",         "-j",
                                        "2",      "--module-path", INSTALLATION_DIR};
  const TerminalRun shown = InspectOnTerminal(all);
  EXPECT_NE(shown.exitCode, 0);  // the crashing module
  const std::size_t line = shown.terminal.find("qor-inspect: ");
  ASSERT_NE(shown.terminal.find("\rqor-inspect: "), std::string::npos) << shown.terminal;
  EXPECT_NE(shown.terminal.find(" of 7 files inspected"), std::string::npos) << shown.terminal;
  // Cleared, and only then the crash's line, alone on the terminal.
  const std::size_t cleared = shown.terminal.rfind("\r\x1b[K");
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_LT(line, cleared);
  const std::string after = shown.terminal.substr(cleared + 4);
  EXPECT_EQ(after.rfind("qor-inspect: ", 0), 0u) << after;
  EXPECT_NE(after.find("InstalledCrashing"), std::string::npos) << after;
  EXPECT_EQ(after.find(" inspected"), std::string::npos) << after;
  // The report itself is untouched by it.
  EXPECT_EQ(ParseJson(shown.out).at("modules").size(), 7u);

  std::vector<std::string> quiet = all;
  quiet.push_back("--quiet");
  const TerminalRun silent = InspectOnTerminal(quiet);
  EXPECT_EQ(silent.terminal.find(" inspected"), std::string::npos) << silent.terminal;
  EXPECT_EQ(silent.terminal.find('\x1b'), std::string::npos) << silent.terminal;
  EXPECT_EQ(ParseJson(silent.out).at("modules").size(), 7u);
}

}  // namespace
