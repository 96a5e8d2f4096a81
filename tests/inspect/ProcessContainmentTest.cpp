// qor-inspect against modules that reach beyond their child's process, on
// every system (fixtures/HostileModule.cpp): a process that a module starts
// ends with its inspection, however it tries to leave; the file loaded is
// the file checked, however its name is switched; a module that takes
// more memory than the limit is stopped and reported as such; on Windows,
// a handle that the tool inherited reaches no module, and a pipe that a
// module hands to the tool holds no run past its time limit (POSIX's
// descriptors and terminal are in ContainmentTest.cpp). The module after
// each in the same run is still reported.

#include "InspectRun.h"
#include "InspectSystem.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
  return LibraryFile(ToolPath(FIXTURE_MODULE_DIR), name);
}

TEST(InspectProcessContainmentTest, NoProcessThatTheModuleStartsOutlivesItsInspection) {
  for (const std::string module : {"HostileGrandchild", "HostileNewSession"}) {
    SCOPED_TRACE(module);
    // Kept to the end, the sleeper's streams would hold the run for 20 s
    // and lose the report.
    const ModuleThenBrenmod run =
        InspectThenBrenmod(Fixture(module), {}, {{"HOSTILE_SLEEPER", ToolPath(SLEEP_HOST_PATH)}});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_TRUE(run.first.at("failure").is_null());
    std::string output = StandardOutputOf(run.first);
#if defined(_WIN32)
    // The job lets no process of it break away.
    if (module == "HostileNewSession") {
      ASSERT_EQ(output.rfind("breakaway: refused\n", 0), 0u) << output;
      output.erase(0, output.find('\n') + 1);
    }
#endif
    ASSERT_EQ(output.rfind("sleeper: ", 0), 0u) << output;
    const long sleeper = std::stol(output.substr(9));
    EXPECT_FALSE(ProcessAlive(sleeper)) << "pid " << sleeper;
    EXPECT_TRUE(ProcessAlive(ThisProcess()));  // as a process that lives is seen
  }
}

TEST(InspectProcessContainmentTest, AModuleThatPassesTheMemoryLimitIsStoppedAndSaysSo) {
  const ModuleThenBrenmod run =
      InspectThenBrenmod(Fixture("HostileAllocates"), {"--memory-limit", "512"});
  EXPECT_EQ(run.result.exitCode, 15);
  EXPECT_EQ(run.result.err, "qor-inspect: " + Fixture("HostileAllocates") +
                                ": the inspection ran past the memory limit of 512 MiB and was "
                                "stopped\n");
  EXPECT_EQ(run.first.at("failure").at("exitCode").get<int>(), 15);
}

// The module's name switched, every half millisecond, between a good
// library and one cut short: the child loads the very file that the parent
// checked, so a run either reports the good one or is refused at its
// check, and no loader ever meets the cut one. (Wine refuses every
// rename over an open file, whatever its sharing, so that under Wine this
// holds even without the tool's handle that denies it.)
TEST(InspectProcessContainmentTest, TheFileLoadedIsTheFileChecked) {
  std::ifstream in(kBrenmodFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path scratch = fs::path(testing::TempDir()) / "inspect-swapped-file";
  fs::create_directories(scratch);
  const fs::path good = scratch / "good";
  const fs::path cut = scratch / "cut";
  std::ofstream(good, std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, 20000);
  const fs::path name = scratch / LibraryName("Brenmod");
  fs::remove(name);
  fs::copy_file(good, name);
  std::atomic<bool> done{false};
  std::thread switcher([&] {
    const fs::path next = scratch / "next";
    for (bool toGood = false; !done; toGood = !toGood) {
      std::error_code refused;  // on Windows, while the tool holds the file
      fs::remove(next, refused);
#if defined(_WIN32)
      // A link takes a privilege there: a copy is renamed over the name.
      fs::copy_file(toGood ? good : cut, next, refused);
#else
      fs::create_symlink(toGood ? good : cut, next);
#endif
      fs::rename(next, name, refused);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  // Forty runs at least, and more, up to 200, until both outcomes have been
  // met: a test that never saw the name change under it checked nothing.
  int loaded = 0;
  int refused = 0;
  for (int run = 0; run < 200 && (run < 40 || loaded == 0 || refused == 0); ++run) {
    const ChildResult result = Inspect({"--json", "--file", name.string()});
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 4) << result.err;
    // Refused by the check: the file cut short, or, on Windows, a file
    // that a rename held at that moment and that therefore none opened.
    if (result.exitCode == 4) {
      EXPECT_TRUE(result.err.find(kCutInCodeText) != std::string::npos ||
                  result.err.find(" cannot be opened: ") != std::string::npos)
          << result.err;
      ++refused;
    }
    loaded += result.exitCode == 0;
  }
  done = true;
  switcher.join();
  // The good file was loaded, and the cut one swapped in, or a rename under
  // way, was caught at the check: the name did change under the runs.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

#if defined(_WIN32)
TEST(InspectProcessContainmentTest, AHandleThatTheToolInheritedReachesNoModule) {
  const fs::path secret = fs::path(testing::TempDir()) / "inspect-inherited-handle.txt";
  // What a careless caller hands down: a file open for writing, inheritable.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const HANDLE file =
      CreateFileA(secret.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inheritable, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string number = std::to_string(reinterpret_cast<std::uintptr_t>(file));
  const ModuleThenBrenmod run =
      InspectThenBrenmod(Fixture("HostileDescriptors"), {}, {{"HOSTILE_HANDLE", number}});
  CloseHandle(file);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  // The module tried, through whatever that number is in its process.
  EXPECT_EQ(StandardOutputOf(run.first).rfind("handle " + number + ": ", 0), 0u)
      << StandardOutputOf(run.first);
  EXPECT_EQ(fs::file_size(secret), 0u);
}

// A module's output pipe that the tool itself holds open, which no job
// can end, holds the run no longer than the time limit.
TEST(InspectProcessContainmentTest, AnOutputHandedToTheToolHoldsTheRunNoLongerThanItsLimit) {
  const ModuleThenBrenmod run = InspectThenBrenmod(Fixture("HostileHandsOut"), {"--timeout", "2"});
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_TRUE(run.first.at("failure").is_null());
  EXPECT_EQ(StandardOutputOf(run.first), "output: handed to the tool\n");
}
#endif

}  // namespace
