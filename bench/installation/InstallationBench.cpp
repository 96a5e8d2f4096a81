// qor-inspect over the synthetic installation, against its floors, on the
// same files and the same cores (this process's affinity, which every
// process started here inherits):
// - cold: `qor-inspect --all -j N --no-cache` against brenframe_load_floor N,
//   which forks children N at a time that only load and unload each module;
// - warm, every result cached: `qor-inspect --all --cache FILE` against
//   starting the tool (`qor-inspect --version`) and then stat-ing every
//   module and reading the cache file.
// - the sandbox: `qor-inspect --all -j 1 --no-cache` against the same with
//   the sandbox off (QOR_INSPECT_UNSANDBOXED=1), so that the difference,
//   over the modules, is the sandbox's whole cost per child: the tool made
//   undumpable, the rules made once, and in each child the capabilities
//   dropped, no new privileges and the rules entered.
// Each figure is the median of the repetitions, measured in turn with its
// floor, with their spread; the table is markdown.
//
//   brenframe_installation_bench [--repetitions=R] [--jobs=1,2,...] [--out=FILE]

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kColdGoal = 1.3;
constexpr double kWarmGoal = 2.0;
constexpr double kSandboxGoal = 1.05;

[[noreturn]] void Stop(const std::string& why) {
  std::fprintf(stderr, "brenframe_installation_bench: %s\n", why.c_str());
  std::exit(1);
}

// Runs `argv` with its output dropped and waits; its wall time in seconds.
double TimedRun(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Stop("cannot start " + argv[0] + ": " + std::strerror(spawned));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) Stop("cannot wait for " + argv[0]);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& argument : argv) command += " " + argument;
    Stop("failed:" + command.substr(0, 300));
  }
  return seconds;
}

// What the warm floor does after the tool's start: a stat of every module
// and a read of the whole cache file.
double StatAndRead(const std::vector<std::string>& files, const std::string& cache) {
  const Clock::time_point start = Clock::now();
  struct stat status {};
  for (const std::string& file : files)
    if (stat(file.c_str(), &status) != 0) Stop("cannot stat " + file);
  std::ifstream in(cache, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (content.str().empty()) Stop("the cache " + cache + " is empty");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figure {
  double median = 0, low = 0, high = 0;
};

Figure Summary(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  return {median, samples.front(), samples.back()};
}

std::string Milliseconds(const Figure& figure) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f (%.1f to %.1f)", figure.median * 1000, figure.low * 1000,
                figure.high * 1000);
  return text;
}

std::string Ratio(double ratio) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", ratio);
  return text;
}

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
}

std::vector<unsigned> JobCounts(const std::string& list, unsigned cores) {
  std::vector<unsigned> jobs;
  if (!list.empty()) {
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');)
      jobs.push_back(static_cast<unsigned>(std::stoul(item)));
    return jobs;
  }
  for (unsigned n = 1; n < cores; n *= 2) jobs.push_back(n);
  jobs.push_back(cores);
  return jobs;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 11;
  std::string jobList, out;
  for (int at = 1; at < argc; ++at) {
    const std::string argument = argv[at];
    if (argument.rfind("--repetitions=", 0) == 0)
      repetitions = std::max(1, std::atoi(argument.c_str() + 14));
    else if (argument.rfind("--jobs=", 0) == 0)
      jobList = argument.substr(7);
    else if (argument.rfind("--out=", 0) == 0)
      out = argument.substr(6);
    else
      Stop("unknown argument " + argument);
  }
  const std::string tool = BENCH_TOOL_PATH, floor = BENCH_FLOOR_PATH,
                    installation = BENCH_INSTALLATION_DIR;
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(installation))
    if (entry.path().extension() == ".so") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  if (files.empty()) Stop("no module in " + installation);
  const unsigned cores = UsableCores();
  const std::vector<unsigned> jobs = JobCounts(jobList, cores);
  const fs::path scratch =
      fs::temp_directory_path() / ("brenframe-installation-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string cache = (scratch / "results.json").string();

  std::string table =
      "| Run | `qor-inspect`, ms | Floor, ms | Ratio | Goal | Verdict |\n"
      "|---|---|---|---|---|---|\n";
  double coldAtOne = 0;
  std::string speedups;
  for (const unsigned n : jobs) {
    const std::string count = std::to_string(n);
    const std::vector<std::string> inspect = {
        tool, "--all", "-j", count, "--no-cache", "--quiet", "--module-path", installation};
    std::vector<std::string> load = {floor, count};
    load.insert(load.end(), files.begin(), files.end());
    std::vector<double> toolTimes, floorTimes;
    for (int round = 0; round < repetitions; ++round) {
      // In turn, the order swapped every round, so that neither gains by
      // the caches the other warmed.
      if (round % 2) {
        floorTimes.push_back(TimedRun(load));
        toolTimes.push_back(TimedRun(inspect));
      } else {
        toolTimes.push_back(TimedRun(inspect));
        floorTimes.push_back(TimedRun(load));
      }
    }
    const Figure measured = Summary(toolTimes), base = Summary(floorTimes);
    const double ratio = measured.median / base.median;
    table += "| cold, `-j " + count + "` | " + Milliseconds(measured) + " | " + Milliseconds(base) +
             " | " + Ratio(ratio) + " | " + Ratio(kColdGoal) + " | " +
             (ratio <= kColdGoal ? "met" : "missed") + " |\n";
    if (n == 1) coldAtOne = measured.median;
    if (coldAtOne > 0)
      speedups += (speedups.empty() ? "" : ", ") + std::string("-j ") + count + ": " +
                  Ratio(coldAtOne / measured.median);
  }

  // The sandbox, on and off, one child at a time.
  const std::vector<std::string> serial = {
      tool, "--all", "-j", "1", "--no-cache", "--quiet", "--module-path", installation};
  const auto unsandboxed = [&] {
    setenv("QOR_INSPECT_UNSANDBOXED", "1", 1);
    const double seconds = TimedRun(serial);
    unsetenv("QOR_INSPECT_UNSANDBOXED");
    return seconds;
  };
  std::vector<double> sandboxedTimes, unsandboxedTimes;
  for (int round = 0; round < repetitions; ++round) {
    if (round % 2) {
      unsandboxedTimes.push_back(unsandboxed());
      sandboxedTimes.push_back(TimedRun(serial));
    } else {
      sandboxedTimes.push_back(TimedRun(serial));
      unsandboxedTimes.push_back(unsandboxed());
    }
  }
  const Figure sandboxed = Summary(sandboxedTimes), bare = Summary(unsandboxedTimes);
  const double sandboxRatio = sandboxed.median / bare.median;
  table += "| the sandbox, cold, `-j 1` | " + Milliseconds(sandboxed) + " | " + Milliseconds(bare) +
           " | " + Ratio(sandboxRatio) + " | " + Ratio(kSandboxGoal) + " | " +
           (sandboxRatio <= kSandboxGoal ? "met" : "missed") + " |\n";
  char perChild[160];
  std::snprintf(perChild, sizeof perChild,
                " The sandbox's floor is the same run without it; per child it costs %.1f us of "
                "%.1f us.",
                (sandboxed.median - bare.median) * 1e6 / static_cast<double>(files.size()),
                bare.median * 1e6 / static_cast<double>(files.size()));

  // Warm: every result in the cache, written by one run first.
  const std::vector<std::string> warm = {tool,  "--all",         "--quiet",   "--cache",
                                         cache, "--module-path", installation};
  TimedRun(warm);
  std::vector<double> warmTimes, startTimes;
  for (int round = 0; round < repetitions; ++round) {
    const double start = TimedRun({tool, "--version"});
    startTimes.push_back(start + StatAndRead(files, cache));
    warmTimes.push_back(TimedRun(warm));
  }
  const Figure measured = Summary(warmTimes), base = Summary(startTimes);
  const double ratio = measured.median / base.median;
  table += "| warm, every result cached | " + Milliseconds(measured) + " | " + Milliseconds(base) +
           " | " + Ratio(ratio) + " | " + Ratio(kWarmGoal) + " | " +
           (ratio <= kWarmGoal ? "met" : "missed") + " |\n";
  fs::remove_all(scratch);

  std::string report = table + "\n" + std::to_string(files.size()) +
                       " synthetic modules of twelve interfaces each, " + std::to_string(cores) +
                       " usable cores, " + std::to_string(repetitions) +
                       " repetitions; each time the median, with the lowest and highest in "
                       "brackets. The cold run's speed-up over `-j 1`: " +
                       (speedups.empty() ? std::string("-") : speedups) + "." + perChild + "\n";
  std::fputs(report.c_str(), stdout);
  if (!out.empty()) std::ofstream(out, std::ios::binary | std::ios::trunc) << report;
  // The goals are judged in the table; times never fail the run.
  return 0;
}
