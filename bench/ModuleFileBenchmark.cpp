// qor-inspect's lower layers on large inputs, each in turn with its floor:
// - the search path listed (ListSearchPath) over a folder of 10,000 module
//   files, and over a path of 10,000 folders of one file each, against
//   reading the same folders' names alone (AnchorReadFolders);
// - the check of a module file (CheckModuleFile) on a sparse copy of the
//   built module made 1 GiB long, against the same check of the module's
//   own file: the check reads the same headers and tables of both;
// - the tool itself, `qor-inspect --file`, on the two files: its time and
//   its peak resident memory (the kernel's, for the tool and its child).
// The files are made once, in a folder of this process's own, and removed
// at its exit.

#include "InTurn.h"
#include "ModuleFileCheck.h"
#include "ModuleSearch.h"
#include "SearchAnchors.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 10000;

// The benchmark's files, made at first use and removed at exit.
class Files {
public:
  static const Files& Get() {
    static const Files files;
    return files;
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  ~Files() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string folder;                 // 10,000 module files
  std::vector<std::string> path;      // 10,000 folders of one each
  std::string largeFile, moduleFile;  // Brenmod made 1 GiB long, and as built

private:
  Files()
      : root_(fs::temp_directory_path() / ("brenframe-bench-modules-" + std::to_string(getpid()))) {
    fs::remove_all(root_);
    const fs::path many = root_ / "folder";
    fs::create_directories(many);
    for (int at = 0; at < kEntries; ++at) {
      const std::string name = "libm" + std::to_string(at) + ".so.1";
      std::ofstream(many / name);
      const fs::path one = root_ / "path" / std::to_string(at);
      fs::create_directories(one);
      std::ofstream(one / name);
      path.push_back(one.string());
    }
    folder = many.string();
    for (const char* kind : {"large", "module"}) fs::create_directories(root_ / kind);
    largeFile = (root_ / "large" / "libBrenmod.so").string();
    moduleFile = (root_ / "module" / "libBrenmod.so").string();
    fs::copy_file(BENCH_BRENMOD_PATH, largeFile);
    fs::copy_file(BENCH_BRENMOD_PATH, moduleFile);
    fs::resize_file(largeFile, kLargestModuleFile);
  }

  fs::path root_;
};

std::vector<const char*> Pointers(const std::vector<std::string>& folders) {
  std::vector<const char*> pointers;
  pointers.reserve(folders.size());
  for (const std::string& folder : folders) pointers.push_back(folder.c_str());
  return pointers;
}

// ListSearchPath over `folders` in turn with reading their names alone;
// `error` set when the listing finds another number of modules.
void ListingInTurn(benchmark::State& state, const std::vector<std::string>& folders,
                   std::size_t modules) {
  const std::vector<const char*> pointers = Pointers(folders);
  std::string error;
  MeasureInTurn(state,
                {{"ListSearchPath", Timed([&] {
                    const SearchPathListing listing = ListSearchPath(folders);
                    if (listing.modules.size() != modules) error = "the listing missed modules";
                    benchmark::DoNotOptimize(listing);
                  })},
                 {"ReadFoldersAlone", Timed([&] {
                    benchmark::DoNotOptimize(AnchorReadFolders(pointers.data(), pointers.size()));
                  })}},
                1);
  if (!error.empty()) state.SkipWithError(error.c_str());
}

void SearchFolder(benchmark::State& state) {
  const Files& files = Files::Get();
  ListingInTurn(state, {files.folder}, kEntries);
}

void SearchPath(benchmark::State& state) {
  const Files& files = Files::Get();
  // Every module is found in a folder of its own.
  ListingInTurn(state, files.path, kEntries);
}

void CheckFile(benchmark::State& state) {
  const Files& files = Files::Get();
  const auto check = [](const std::string& file) {
    return Timed([file] { benchmark::DoNotOptimize(CheckModuleFile(file, "Brenmod")); });
  };
  MeasureInTurn(
      state, {{"LargeFile", check(files.largeFile)}, {"ModuleFile", check(files.moduleFile)}}, 20);
}

// One run of the tool on `file`, its report dropped: its wall time, and
// its peak resident memory and that of the child it waited for, in KiB.
struct ToolRun {
  double nanoseconds = 0;
  long peakKibibytes = 0;
  bool succeeded = false;
};

ToolRun RunTool(const std::string& file) {
  std::vector<std::string> argv = {BENCH_TOOL_PATH, "--json", "--no-cache", "--file", file};
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return run;
  run.nanoseconds =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  run.peakKibibytes = usage.ru_maxrss;
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void ToolOnFile(benchmark::State& state) {
  const Files& files = Files::Get();
  long largePeak = 0, modulePeak = 0;
  std::string error;
  const auto tool = [&error](const std::string& file, long& peak) -> TimedBlock {
    return [&error, &peak, file](int calls) {
      double nanoseconds = 0;
      for (int call = 0; call < calls; ++call) {
        const ToolRun run = RunTool(file);
        if (!run.succeeded) error = "the tool failed on " + file;
        nanoseconds += run.nanoseconds;
        peak = std::max(peak, run.peakKibibytes);
      }
      return nanoseconds;
    };
  };
  MeasureInTurn(state,
                {{"ToolOnLargeFile", tool(files.largeFile, largePeak)},
                 {"ToolOnModuleFile", tool(files.moduleFile, modulePeak)}},
                1);
  if (!error.empty()) state.SkipWithError(error.c_str());
  state.counters["ToolOnLargeFile_peak_kib"] = static_cast<double>(largePeak);
  state.counters["ToolOnModuleFile_peak_kib"] = static_cast<double>(modulePeak);
}

BENCHMARK(SearchFolder)->Name("ModuleSearch/Folder")->UseManualTime()->Iterations(20);
BENCHMARK(SearchPath)->Name("ModuleSearch/Path")->UseManualTime()->Iterations(4);
BENCHMARK(CheckFile)->Name("ModuleFile/Check")->UseManualTime()->Iterations(20);
BENCHMARK(ToolOnFile)
    ->Name("ModuleFile/Tool")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace
