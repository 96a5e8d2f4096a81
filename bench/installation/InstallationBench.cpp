// qor-inspect over the synthetic installations, against its floors and its
// peer, on the same files and the same cores (this process's affinity,
// which every process started here inherits). For each installation:
// - cold, `qor-inspect --all -j N --no-cache` against brenframe_load_floor N
//   (a child per module through the tool's own child entry and sandbox, the
//   platform's loader, a report of the module's size read back), once the
//   libraries of the floor's child and of the tool's child are the same;
// - warm, every result stored, `qor-inspect --all --cache FILE` against
//   the tool's start (`--version`), the listing of the folder, a stat of
//   every file that a stored result rests on (each module and each library
//   of its report) and one read of a file as large as the warm run's output;
// - touched: one module's times set to now, then the warm run, against the
//   warm run of the same round;
// - a warm `--find` of one interface, and a warm `--check --all`;
// - at 200 modules, the sandbox: the cold run at one job against the same
//   run with the sandbox off (every layer: the tool undumpable, the child's
//   capabilities, no new privileges, Landlock and the system-call filter);
// - with --peer, gst-inspect-1.0 over GStreamer's plugins (cold: an empty
//   registry; warm: the registry written), against qor-inspect cold at one
//   job and warm over as many of its modules.
// Every figure is a sample of each repetition, with each process's peak
// resident memory (wait4's), written as JSON for bench/ratios.py; rows of a
// round run in turn, the order turned every round, so that neither gains
// by the caches the other warmed. Nothing fails on a time; the run stops
// with an error when a run fails or the floor's child holds other libraries
// than the tool's.
//
//   brenframe_installation_bench [--modules=200,2000,...] [--repetitions=R[,R...]]
//       [--jobs=1,2,...] [--peer] --out=FILE

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Stop(const std::string& why) {
  std::fprintf(stderr, "brenframe_installation_bench: %s\n", why.c_str());
  std::exit(1);
}

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Command {
  explicit Command(std::vector<std::string> arguments, Environment changes = {},
                   std::string standardOutput = "/dev/null")
      : argv(std::move(arguments)),
        environment(std::move(changes)),
        output(std::move(standardOutput)) {}
  std::vector<std::string> argv;
  Environment environment;  // set for this run
  std::string output;       // where its standard output goes
};

// One run: its wall time and the peak resident memory of its processes
// (the largest, as wait4 reports it for the process and what it reaped).
struct Sample {
  double seconds = 0;
  double peakKib = 0;
};

std::string CommandText(const Command& command) {
  std::string text;
  for (const std::string& argument : command.argv) text += " " + argument;
  return text.substr(0, 400);
}

// Runs `command` and waits; standard error goes to `errors`. Returns its
// exit status, or -1 when it did not exit.
int RunHere(const Command& command, const std::string& errors, Sample& sample) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, command.output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const bool replaced =
        std::any_of(command.environment.begin(), command.environment.end(),
                    [&](const auto& change) { return entry.rfind(change.first + "=", 0) == 0; });
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : command.environment) environment.push_back(name + "=" + value);
  std::vector<char*> arguments, variables;
  for (const std::string& argument : command.argv)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  for (const std::string& variable : environment)
    variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), variables.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sample.peakKib = static_cast<double>(usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process that starts the measured commands, forked before this one has
// grown: a command's peak memory, as the kernel keeps it, starts from that
// of the process it was spawned from (the exec records the memory it
// replaces), so that a large parent would hide a small command's peak.
// `Floor()` is what no command can read below.
class Launcher {
public:
  Launcher() {
    int requests[2], answers[2];
    if (pipe2(requests, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0)
      Stop("no pipe for the launcher");
    pid_ = fork();
    if (pid_ < 0) Stop("cannot fork the launcher");
    if (pid_ == 0) {
      close(requests[1]);
      close(answers[0]);
      Serve(requests[0], answers[1]);
    }
    close(requests[0]);
    close(answers[1]);
    requests_ = requests[1];
    answers_ = answers[0];
  }
  ~Launcher() {
    close(requests_);
    close(answers_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  int Run(const Command& command, const std::string& errors, Sample& sample) const {
    std::vector<std::string> words{command.output, errors};
    words.push_back(std::to_string(command.argv.size()));
    words.insert(words.end(), command.argv.begin(), command.argv.end());
    for (const auto& [name, value] : command.environment) {
      words.push_back(name);
      words.push_back(value);
    }
    std::string request;
    for (const std::string& word : words) request += Length(word.size()) + word;
    request = Length(request.size()) + request;
    Answer answer{};
    if (!WriteWhole(requests_, request.data(), request.size()) ||
        !ReadWhole(answers_, &answer, sizeof answer))
      Stop("the launcher has ended");
    sample = {answer.seconds, answer.peakKib};
    return answer.status;
  }

  double Floor() const {
    Sample sample;
    Run(Command({"/bin/true"}), "/dev/null", sample);
    return sample.peakKib;
  }

private:
  struct Answer {
    double seconds, peakKib;
    int status;
  };

  static std::string Length(std::size_t size) {
    char text[24];
    std::snprintf(text, sizeof text, "%020zu", size);
    return text;
  }
  static bool WriteWhole(int descriptor, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    for (ssize_t count; size > 0; bytes += count, size -= static_cast<std::size_t>(count))
      if ((count = write(descriptor, bytes, size)) <= 0) return false;
    return true;
  }
  static bool ReadWhole(int descriptor, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    for (ssize_t count; size > 0; bytes += count, size -= static_cast<std::size_t>(count))
      if ((count = read(descriptor, bytes, size)) <= 0) return false;
    return true;
  }

  [[noreturn]] static void Serve(int requests, int answers) {
    for (;;) {
      char length[20];
      if (!ReadWhole(requests, length, sizeof length)) _exit(0);
      std::string request(std::strtoull(std::string(length, 20).c_str(), nullptr, 10), '\0');
      if (!ReadWhole(requests, request.data(), request.size())) _exit(1);
      std::vector<std::string> words;
      for (std::size_t at = 0; at + 20 <= request.size();) {
        const std::size_t size = std::strtoull(request.substr(at, 20).c_str(), nullptr, 10);
        words.push_back(request.substr(at + 20, size));
        at += 20 + size;
      }
      const std::size_t count = std::stoul(words.at(2));
      Command command(
          std::vector<std::string>(words.begin() + 3, words.begin() + 3 + static_cast<long>(count)),
          {}, words[0]);
      for (std::size_t at = 3 + count; at + 1 < words.size(); at += 2)
        command.environment.emplace_back(words[at], words[at + 1]);
      Sample sample;
      const int status = RunHere(command, words[1], sample);
      const Answer answer{sample.seconds, sample.peakKib, status};
      if (!WriteWhole(answers, &answer, sizeof answer)) _exit(1);
    }
  }

  pid_t pid_ = -1;
  int requests_ = -1, answers_ = -1;
};

const Launcher* launcher = nullptr;

// Runs `command` through the launcher and waits; a command that fails
// stops the benchmark, with what it wrote to standard error.
Sample Run(const Command& command, const fs::path& errors) {
  Sample sample;
  const int status = launcher->Run(command, errors.string(), sample);
  if (status != 0) {
    std::ifstream said(errors);
    std::stringstream text;
    text << said.rdbuf();
    Stop("failed (status " + std::to_string(status) + "):" + CommandText(command) + "\n" +
         text.str().substr(0, 2000));
  }
  return sample;
}

// Runs `command` as Run does, and stops the benchmark unless its standard
// error is `said`: a run that warns has measured something else.
Sample RunSaying(const Command& command, const fs::path& errors, const std::string& said) {
  const Sample sample = Run(command, errors);
  std::ifstream written(errors);
  std::stringstream text;
  text << written.rdbuf();
  if (text.str() != said)
    Stop("said what it should not:" + CommandText(command) + "\n" + text.str().substr(0, 2000));
  return sample;
}

// The memory limit of each inspection of a cold run, in MiB: far above
// what a synthetic module takes, and low enough that every core's
// inspection fits in the memory of this machine at once.
constexpr char kColdMemoryLimit[] = "512";

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
}

std::string CoreList() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return "?";
  std::string text;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (!CPU_ISSET(core, &cores)) continue;
    int last = core;
    while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cores)) ++last;
    text += (text.empty() ? "" : ",") + std::to_string(core) +
            (last > core ? "-" + std::to_string(last) : "");
    core = last;
  }
  return text;
}

std::vector<unsigned> Numbers(const std::string& list) {
  std::vector<unsigned> numbers;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');)
    numbers.push_back(static_cast<unsigned>(std::stoul(item)));
  return numbers;
}

// The samples of one row, by contender, as bench/ratios.py reads them.
class Row {
public:
  Row(std::string kind, std::size_t modules) {
    json_["kind"] = std::move(kind);
    json_["modules"] = modules;
  }
  Row& Set(const std::string& key, Json value) {
    json_[key] = std::move(value);
    return *this;
  }
  void Add(const std::string& contender, const Sample& sample) {
    json_["seconds"][contender].push_back(sample.seconds);
    json_["peak_kib"][contender].push_back(sample.peakKib);
  }
  void AddSeconds(const std::string& contender, double seconds) {
    json_["seconds"][contender].push_back(seconds);
  }
  const Json& Get() const { return json_; }

private:
  Json json_;
};

// Runs `contenders` once each per round, `rounds` times, starting one
// further along every round.
void InTurn(int rounds, const std::vector<std::function<void()>>& contenders) {
  for (int round = 0; round < rounds; ++round)
    for (std::size_t at = 0; at < contenders.size(); ++at)
      contenders[(at + static_cast<std::size_t>(round)) % contenders.size()]();
}

// What the tool's own report says of each module of an installation.
struct Reference {
  std::vector<std::string> files;  // in the report's order
  std::vector<std::size_t> reportBytes;
  std::vector<std::string> libraries;  // of the first module
  std::set<std::string> restsOn;       // every module and library a stored result rests on
};

Reference ReadReference(const fs::path& document) {
  std::ifstream in(document);
  const Json report = Json::parse(in);
  Reference reference;
  for (const Json& module : report.at("modules")) {
    if (!module.at("failure").is_null())
      Stop("the tool failed on " + module.at("file").get<std::string>() + ": " +
           module.at("failure").dump());
    reference.files.push_back(module.at("file").get<std::string>());
    // What the child sends is this report, compact, as the channel holds it.
    reference.reportBytes.push_back(module.dump().size());
    reference.restsOn.insert(reference.files.back());
    for (const Json& library : module.at("libraries"))
      reference.restsOn.insert(library.get<std::string>());
  }
  if (reference.files.empty()) Stop("no module in " + document.string());
  for (const Json& library : report.at("modules").at(0).at("libraries"))
    reference.libraries.push_back(library.get<std::string>());
  return reference;
}

// The libraries of the floor's child that loaded `file`, less that file.
std::vector<std::string> FloorLibraries(const std::string& floor, const std::string& file,
                                        const fs::path& scratch) {
  const fs::path listed = scratch / "floor-libraries.txt";
  Run(Command({floor, "--libraries", file}, {}, listed.string()), scratch / "errors.txt");
  std::ifstream in(listed);
  std::vector<std::string> libraries;
  for (std::string line; std::getline(in, line);)
    if (line != file) libraries.push_back(line);
  return libraries;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The warm floor's own part, after the tool's start: the folder listed, a
// stat of every file in `restsOn`, and one read of `output` whole.
double ListStatAndRead(const std::string& folder, const std::set<std::string>& restsOn,
                       const std::string& output) {
  const Clock::time_point start = Clock::now();
  DIR* listing = opendir(folder.c_str());
  if (!listing) Stop("cannot list " + folder);
  std::size_t entries = 0;
  while (readdir(listing)) ++entries;
  closedir(listing);
  struct stat status {};
  for (const std::string& file : restsOn)
    if (stat(file.c_str(), &status) != 0) Stop("cannot stat " + file);
  const int file = open(output.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0 || fstat(file, &status) != 0) Stop("cannot read " + output);
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t count = ::read(file, bytes.data() + read, bytes.size() - read);
    if (count <= 0) Stop("cannot read " + output);
    read += static_cast<std::size_t>(count);
  }
  close(file);
  if (entries < restsOn.size() / 2) Stop("the listing of " + folder + " is short");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Setting {
  std::string tool, floor;
  fs::path scratch;
  unsigned cores = 1;
  std::vector<unsigned> jobs;
};

// A folder of the first `count` modules of `folder`, linked, not copied.
std::string FolderOf(const std::string& folder, std::size_t count, const fs::path& where) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (files.size() < count) Stop(folder + " holds fewer than " + std::to_string(count) + " files");
  fs::remove_all(where);
  fs::create_directories(where);
  for (std::size_t at = 0; at < count; ++at)
    fs::create_hard_link(files[at], where / files[at].filename());
  return where.string();
}

// The rows of one installation.
void MeasureInstallation(const Setting& setting, const std::string& folder, int rounds,
                         Json& rows) {
  const fs::path scratch = setting.scratch;
  const fs::path errors = scratch / "errors.txt";
  const std::string cores = std::to_string(setting.cores);
  const auto inspect = [&](std::vector<std::string> options) {
    Command command({setting.tool, "--quiet", "--module-path", folder});
    command.argv.insert(command.argv.end(), options.begin(), options.end());
    return command;
  };

  // The tool's own word on every module: what it loaded with each, and
  // the size of each report.
  Command reference = inspect({"--all", "--json", "--no-cache", "-j", cores});
  reference.output = (scratch / "reference.json").string();
  Run(reference, errors);
  const Reference facts = ReadReference(reference.output);
  const std::size_t modules = facts.files.size();
  for (const std::string& file : {facts.files.front(), facts.files.back()}) {
    const std::vector<std::string> floorLibraries = FloorLibraries(setting.floor, file, scratch);
    if (floorLibraries != facts.libraries)
      Stop("the floor's child holds other libraries than the tool's child:\nthe floor's, with " +
           file + ":\n" + Lines(floorLibraries) + "the tool's:\n" + Lines(facts.libraries));
  }
  const fs::path list = scratch / "floor-list.txt";
  {
    std::ofstream out(list);
    for (std::size_t at = 0; at < modules; ++at)
      out << facts.reportBytes[at] << ' ' << facts.files[at] << '\n';
  }

  for (const unsigned n : setting.jobs) {
    const std::string count = std::to_string(n);
    Row row("cold", modules);
    row.Set("jobs", n);
    // A memory limit that lets N inspections run at once on this machine:
    // at the default one, the tool lowers -j to what the machine's memory
    // holds (and says so), and would be measured at fewer jobs than its
    // floor.
    const Command tool =
        inspect({"--all", "-j", count, "--no-cache", "--memory-limit", kColdMemoryLimit});
    const Command floor({setting.floor, count, list.string()});
    InTurn(rounds, {[&] { row.Add("tool", RunSaying(tool, errors, "")); },
                    [&] { row.Add("floor", Run(floor, errors)); }});
    rows.push_back(row.Get());
  }

  if (modules == 200) {
    Row row("sandbox", modules);
    const Command sandboxed = inspect({"--all", "-j", "1", "--no-cache"});
    Command bare = sandboxed;
    bare.environment = {{"QOR_INSPECT_UNSANDBOXED", "1"}};
    InTurn(rounds, {[&] { row.Add("tool", Run(sandboxed, errors)); },
                    [&] { row.Add("floor", Run(bare, errors)); }});
    rows.push_back(row.Get());
  }

  // Warm: the store written by one run, then its output kept once for the
  // floor's read.
  const std::string store = (scratch / ("results-" + std::to_string(modules))).string();
  fs::remove_all(store);
  const Command warm = inspect({"--all", "--cache", store});
  Run(warm, errors);
  Command kept = warm;
  kept.output = (scratch / "warm-output.txt").string();
  Run(kept, errors);
  const std::string middle = facts.files[modules / 2];
  const std::string found = "QORI" + fs::path(middle).stem().stem().string().substr(3) + "Part3";
  Row warmRow("warm", modules), touched("touched", modules), find("find", modules),
      check("check", modules);
  warmRow.Set("output_bytes", fs::file_size(kept.output));
  find.Set("interface", found);
  const Command version({setting.tool, "--version"});
  const Command findCommand = inspect({"--find", found, "--cache", store});
  const Command checkCommand = inspect({"--all", "--check", "--cache", store});
  InTurn(rounds, {[&] {
                    const Sample start = Run(version, errors);
                    warmRow.Add("floor", {start.seconds +
                                              ListStatAndRead(folder, facts.restsOn, kept.output),
                                          start.peakKib});
                  },
                  [&] {
                    // The warm run and, right after it, the same with one module
                    // touched: a pair in the same milliseconds.
                    warmRow.Add("tool", Run(warm, errors));
                    if (utimensat(AT_FDCWD, middle.c_str(), nullptr, 0) != 0)
                      Stop("cannot touch " + middle);
                    touched.Add("tool", Run(warm, errors));
                  },
                  [&] { find.Add("tool", Run(findCommand, errors)); },
                  [&] { check.Add("tool", Run(checkCommand, errors)); }});
  for (const Row* row : {&warmRow, &touched, &find, &check}) rows.push_back(row->Get());
  fs::remove_all(store);
}

// gst-inspect-1.0 over the plugins of its system folder, cold (no
// registry) and warm, against qor-inspect over as many modules.
void MeasurePeer(const Setting& setting, const std::string& installation, int rounds, Json& rows) {
  const std::string peer = BENCH_PEER_PATH;
  const fs::path plugins = BENCH_PEER_PLUGINS_DIR;
  if (access(peer.c_str(), X_OK) != 0 || !fs::is_directory(plugins)) {
    Row row("peer", 0);
    row.Set("missing", peer + " or " + plugins.string());
    rows.push_back(row.Get());
    return;
  }
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(plugins))
    if (entry.path().extension() == ".so") ++files;
  const fs::path scratch = setting.scratch, errors = scratch / "errors.txt";
  const std::string folder = FolderOf(installation, files, scratch / "peer-count");
  const std::string registry = (scratch / "registry.bin").string();
  const std::string empty = (scratch / "empty-registry.bin").string();
  // Its registry and the user's plugin folder in the scratch folder; the
  // system's plugins only.
  const Environment environment = {{"GST_REGISTRY", registry},
                                   {"XDG_DATA_HOME", scratch.string()},
                                   {"XDG_CACHE_HOME", scratch.string()},
                                   {"GST_PLUGIN_PATH", ""}};
  const Command peerRun({peer}, environment);
  // Its start: gst_init over a registry of no plugin at all.
  Command peerStart({peer, "--version"}, environment);
  peerStart.environment[0].second = empty;
  peerStart.environment.push_back({"GST_PLUGIN_SYSTEM_PATH", (scratch / "no-plugins").string()});
  fs::create_directories(scratch / "no-plugins");
  const std::string store = (scratch / "peer-results").string();
  const Command toolCold(
      {setting.tool, "--quiet", "--module-path", folder, "--all", "-j", "1", "--no-cache"});
  const Command toolWarm(
      {setting.tool, "--quiet", "--module-path", folder, "--all", "--cache", store});
  const Command toolStart({setting.tool, "--version"});
  fs::remove(registry);
  Run(peerRun, errors);
  fs::remove_all(store);
  Run(toolWarm, errors);
  Row row("peer", files);
  InTurn(rounds, {[&] {
                    fs::remove(registry);
                    row.Add("peer_cold", Run(peerRun, errors));
                    row.Add("peer_warm", Run(peerRun, errors));
                    row.Add("peer_start", Run(peerStart, errors));
                  },
                  [&] {
                    row.Add("tool_cold", Run(toolCold, errors));
                    row.Add("tool_warm", Run(toolWarm, errors));
                    row.Add("tool_start", Run(toolStart, errors));
                  }});
  rows.push_back(row.Get());
  fs::remove_all(store);
  fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  // First, while this process is small.
  const Launcher commands;
  launcher = &commands;
  std::vector<unsigned> sizes{200}, repetitions{11};
  std::string jobList, out;
  bool peer = false;
  for (int at = 1; at < argc; ++at) {
    const std::string argument = argv[at];
    if (argument.rfind("--modules=", 0) == 0)
      sizes = Numbers(argument.substr(10));
    else if (argument.rfind("--repetitions=", 0) == 0)
      repetitions = Numbers(argument.substr(14));
    else if (argument.rfind("--jobs=", 0) == 0)
      jobList = argument.substr(7);
    else if (argument == "--peer")
      peer = true;
    else if (argument.rfind("--out=", 0) == 0)
      out = argument.substr(6);
    else
      Stop("unknown argument " + argument);
  }
  if (out.empty()) Stop("no --out=FILE");
  Setting setting;
  setting.tool = BENCH_TOOL_PATH;
  setting.floor = BENCH_FLOOR_PATH;
  setting.cores = UsableCores();
  if (jobList.empty()) {
    for (unsigned n = 1; n < setting.cores && n <= 4; n *= 2) setting.jobs.push_back(n);
    setting.jobs.push_back(setting.cores);
  } else {
    setting.jobs = Numbers(jobList);
  }
  // Beside the installations, on their file system, so that a folder of
  // some of them can be made of links.
  setting.scratch = fs::path(BENCH_INSTALLATIONS_DIR) / ("scratch-" + std::to_string(getpid()));
  fs::create_directories(setting.scratch);
  fs::permissions(setting.scratch, fs::perms::owner_all);

  Json document;
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&now));
  document["context"] = {{"cores", setting.cores},
                         {"core_list", CoreList()},
                         {"jobs", setting.jobs},
                         {"date", date},
                         {"modules", sizes},
                         {"repetitions", repetitions},
                         {"peak_floor_kib", commands.Floor()}};
  Json& rows = document["rows"] = Json::array();
  for (std::size_t at = 0; at < sizes.size(); ++at) {
    const std::string folder =
        (fs::path(BENCH_INSTALLATIONS_DIR) / std::to_string(sizes[at])).string();
    if (!fs::is_directory(folder)) Stop("no installation " + folder + " (is it built?)");
    const int rounds = static_cast<int>(repetitions[std::min(at, repetitions.size() - 1)]);
    MeasureInstallation(setting, folder, rounds, rows);
    std::fprintf(stderr, "installation of %u modules measured\n", sizes[at]);
  }
  if (peer)
    MeasurePeer(setting, (fs::path(BENCH_INSTALLATIONS_DIR) / "200").string(),
                static_cast<int>(repetitions.front()), rows);
  fs::remove_all(setting.scratch);
  std::ofstream(out, std::ios::binary | std::ios::trunc) << document.dump(1) << '\n';
  return 0;
}
