/*
 * Turns the command line into an InspectOptions and writes the texts of --help and --version.
 * ParseOptions reads the arguments once from left to right, passes limits and names through small
 * checkers, and then judges the combinations that only the whole line shows, filling in what
 * --find and --demo imply. Wrong usage leaves it as a thrown InspectFailure with
 * ExitCode::BadUsage. The help ends with the exit codes, built from the kExitCodes table so that
 * the list follows it.
 */
#include "InspectOptions.h"

#include "FileName.h"
#include "InspectFailure.h"
#include "InspectionChild.h"
#include "ModuleSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// The codes of `rank`, for a sentence: "11, 12, 16, 17".
std::string CodesOfRank(int rank) {
  // Codes come in the order of kExitCodes, with a comma before each but the first; a rank that no
  // code has gives an empty string.
  std::string codes;
  for (const ExitCodeFacts& facts : kExitCodes)
    if (facts.rank == rank)
      codes += (codes.empty() ? "" : ", ") + std::to_string(static_cast<int>(facts.code));
  return codes;
}

// Builds the failure without throwing it: callers write the throw themselves, so that the compiler
// sees that the path ends there.
InspectFailure BadUsage(const std::string& message) {
  return InspectFailure(ExitCode::BadUsage, message + " (try --help)");
}

// Matches "--name value" and "--name=value"; advances `index` past what it used.
bool TakeValue(const char* option, int argc, const char* const* argv, int& index,
               std::string& value) {
  const char* argument = argv[index];
  const std::size_t length = std::strlen(option);
  // Must come first: once the whole option has matched, the argument is at least `length`
  // characters long, and argument[length] is at worst its closing NUL.
  if (std::strncmp(argument, option, length) != 0) return false;
  if (argument[length] == '=') {
    // Everything after the first '=' is the value, so "--find=a=b" gives "a=b" and "--find=" an
    // empty text, which the caller has to refuse if it needs one.
    value = argument + length + 1;
    return true;
  }
  // A longer word is another option: for "--find", "--finder" has an 'e' here and is left for the
  // later tests, with `index` and `value` untouched.
  if (argument[length] != '\0') return false;
  if (index + 1 >= argc) throw BadUsage(std::string("option ") + option + " needs a value");
  // The next argument is taken whatever it looks like: "--find --all" searches for "--all".
  // Advancing `index` keeps the loop of ParseOptions from reading the value again as an argument.
  value = argv[++index];
  return true;
}

void AddName(InspectOptions& options, const std::string& name) {
  // Names alone are held to this rule; a path given with --file is added by ParseOptions without
  // it.
  if (!IsValidModuleName(name))
    throw BadUsage(
        "'" + name +
        "' is not a module name: names hold no '/' and no '..'; give a file with --file");
  options.modules.push_back({ModuleRequest::Kind::Name, name});
}

// Seconds, fractions allowed, at most a day: decimal digits and one point
// alone (strtod would also take hexadecimal, exponents and "inf").
std::chrono::milliseconds TimeLimit(const std::string& text) {
  // Stays null when the text is not decimal, as strtod is then not called. The condition below
  // therefore has to test `decimal` before it reads *end.
  char* end = nullptr;
  const bool decimal = text.find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(text.begin(), text.end(), '.') <= 1;
  const double seconds = decimal ? std::strtod(text.c_str(), &end) : 0;
  // The empty text and "." pass the decimal test but hold no number: the first is caught by
  // empty(), the second because strtod stops at the point. A run of digits too long for a double
  // becomes infinite and fails isfinite.
  if (text.empty() || !decimal || *end != '\0' || !std::isfinite(seconds) || seconds < 0.001 ||
      seconds > 86400)
    throw BadUsage("--timeout needs a number of seconds from 0.001 to 86400, not '" + text + "'");
  // Rounded to the nearest millisecond: "1.5" gives 1500 and "0.0014" gives 1. The lower bound of
  // 0.001 keeps the result from being 0.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// A whole number from 0 (no limit) to `most`.
std::uint64_t Count(const std::string& option, const std::string& text, std::uint64_t most) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // strtoull negates a number after '-' instead of failing, hence the test of the first character.
  // A number too large for the type comes back as the type's maximum, which is above `most`, 1 <<
  // 20 in both uses.
  if (text.empty() || text[0] == '-' || *end != '\0' || value > most)
    throw BadUsage(option + " needs a whole number from 0 to " + std::to_string(most) + ", not '" +
                   text + "'");
  return value;
}

// Mebibytes, at most a tebibyte, in bytes.
std::uint64_t Mebibytes(const std::string& option, const std::string& text) {
  // The bound applies before the shift, so the largest result is 2 to the 40th and cannot
  // overflow. "4096" gives 4294967296 bytes, and 0 stays 0, no limit.
  return Count(option, text, std::uint64_t{1} << 20) << 20;
}

// Inspections at once: from 1 to kMostJobs, one message for every number
// out of that range.
unsigned Jobs(const std::string& text) {
  char* end = nullptr;
  const unsigned long long jobs = std::strtoull(text.c_str(), &end, 10);
  // Digits alone are allowed, so "+4" and " 4", which strtoull would take, are refused. Here 0 is
  // an error, where for the limits it means none.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || *end != '\0' ||
      jobs == 0 || jobs > kMostJobs)
    throw BadUsage("-j needs a whole number from 1 to " + std::to_string(kMostJobs) + ", not '" +
                   text + "'");
  return static_cast<unsigned>(jobs);
}

}  // namespace

// Options may stand in any order and among the names. An option with one value keeps the last one
// given, while names and --file add up in the order written. --help and --version are only
// recorded, so a mistake elsewhere on the line is still raised.
InspectOptions ParseOptions(int argc, const char* const* argv) {
  InspectOptions options;
  bool optionsEnded = false;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    std::string value;
    // After "--", an argument that begins with '-' is a name too. An empty argument also goes to
    // AddName, and "-" alone ends as an unknown option.
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      AddName(options, argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json") {
      options.format = ReportFormat::Json;
    } else if (argument == "--check") {
      options.check = true;
    } else if (argument == "--demo") {
      options.demo = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--all") {
      options.all = true;
    } else if (argument == "--quiet" || argument == "-q") {
      options.quiet = true;
    } else if (argument == "--no-cache") {
      options.noCache = true;
    } else if (argument == "--strict-sandbox") {
      options.strictSandbox = true;
    } else if (argument == "--rescan") {
      options.rescan = true;
    } else if (TakeValue("-j", argc, argv, index, value) ||
               TakeValue("--jobs", argc, argv, index, value)) {
      // Takes "-j 4", "-j=4" and both forms of --jobs; "-j" as the last argument raises in
      // TakeValue.
      options.jobs = Jobs(value);
    } else if (argument.rfind("-j", 0) == 0 && argument.size() > 2) {
      // The joined form, "-j8", which TakeValue passed over because '8' is neither '=' nor the
      // end. A mistyped "-json" also comes here, and Jobs refuses "son".
      options.jobs = Jobs(argument.substr(2));
    } else if (TakeValue("--cache", argc, argv, index, value)) {
      // An empty QOR_INSPECT_CACHE turns the cache off, but an empty --cache is an error: on the
      // command line, --no-cache does that.
      if (value.empty()) throw BadUsage("option --cache needs a file");
      options.cacheFile = value;
    } else if (TakeValue("--find", argc, argv, index, value)) {
      if (value.empty()) throw BadUsage("option --find needs an interface name or identifier");
      options.find = value;
    } else if (TakeValue("--module-path", argc, argv, index, value)) {
      // An empty value is stored as given, not refused as it is for --find or --file.
      options.modulePath = value;
    } else if (TakeValue("--compare", argc, argv, index, value)) {
      if (value.empty()) throw BadUsage("option --compare needs a file");
      options.baseline = value;
    } else if (TakeValue("--timeout", argc, argv, index, value)) {
      options.limits.time = TimeLimit(value);
    } else if (TakeValue("--memory-limit", argc, argv, index, value)) {
      options.limits.process.memoryBytes = Mebibytes("--memory-limit", value);
    } else if (TakeValue("--file-size-limit", argc, argv, index, value)) {
      options.limits.process.fileSizeBytes = Mebibytes("--file-size-limit", value);
    } else if (TakeValue("--process-limit", argc, argv, index, value)) {
      // A plain count, not mebibytes: at most 1048576 processes, and 0 for no limit.
      options.limits.process.processes = Count("--process-limit", value, 1 << 20);
    } else if (TakeValue(kChildOption, argc, argv, index, value)) {
      options.childChannel = value;
    } else if (TakeValue("--file", argc, argv, index, value)) {
      if (value.empty()) throw BadUsage("option --file needs a file");
      options.modules.push_back({ModuleRequest::Kind::File, value});
    } else {
      // Flags without a value are compared whole, so "--json=1" ends here as well.
      throw BadUsage("unknown option '" + argument + "'");
    }
  }
  // The size is tested first, so front() is only asked of a list that holds one module.
  if (options.childChannel &&
      (options.modules.size() != 1 || options.modules.front().kind != ModuleRequest::Kind::File))
    throw BadUsage(std::string(kChildOption) + " inspects the one module of --file");
  if (options.demo && options.baseline)
    throw BadUsage("--compare compares registration tables, which --demo does not report");
  if (options.all && !options.modules.empty())
    throw BadUsage("--all inspects every module on the search path; name none beside it");
  // Has to precede the two defaults below: otherwise "--demo --find X" would set `all` and then
  // add the demo's module beside it, the pair refused above.
  if (options.demo && (options.all || options.find))
    throw BadUsage("--demo runs the services of one module; --all and --find inspect them all");
  // "--find X" alone searches the whole path; "--find X M" leaves `all` unset and searches M only.
  if (options.find && options.modules.empty()) options.all = true;
  // By now --demo excludes --all, so an empty list can only mean that no module was given.
  if (options.demo && options.modules.empty())
    options.modules.push_back({ModuleRequest::Kind::Name, kDemoModule});
  if (options.demo && options.modules.size() > 1)
    throw BadUsage("--demo runs the services of one module, not " +
                   std::to_string(options.modules.size()));
  return options;
}

namespace {

// The widest line of --help.
constexpr std::size_t kHelpWidth = 79;

// `text` after `first`, in lines of at most kHelpWidth columns, those after
// the first indented as deep as `first` is long.
std::string Wrapped(const std::string& first, const std::string& text) {
  const std::string indent(first.size(), ' ');
  std::string out, line = first, word;
  bool started = false;  // the line holds a word
  std::istringstream words(text);
  // Words are split at any white space, so line breaks and repeated spaces in `text` do not reach
  // the output.
  while (words >> word) {
    // With 70 columns used, a word of 8 still fits (70 + 1 + 8 = 79) and one of 9 starts a new
    // line. `started` lets a word wider than the line stand alone beyond the limit, instead of
    // leaving a line of bare indent before it.
    if (started && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n";
      line = indent;
      started = false;
    }
    // No space goes before a line's first word, since `first` or the indent already brings the
    // padding.
    line += (started ? " " : "") + word;
    started = true;
  }
  // The last line is still pending after the loop; an empty `text` gives `first` alone.
  return out + line + "\n";
}

}  // namespace

std::string ExitStatusText() {
  std::string text = "Exit status:\n";
  for (const ExitCodeFacts& facts : kExitCodes) {
    std::string number = "  " + std::to_string(static_cast<int>(facts.code));
    // Pads the number to a column of 7, "  11" by three spaces, and Wrapped indents the following
    // lines as deep. resize would also cut, so a code may have at most five digits.
    number.resize(7, ' ');
    text += Wrapped(number, facts.text);
  }
  text += "\n";
  // An empty `first` means no indent. The codes of rank 2 come from the table, but "1, 2" and "0
  // or 3" are written by hand and must be changed along with it.
  text += Wrapped("",
                  "When several causes meet, the code of the highest rank: the tool's own trouble "
                  "(1, 2), then a fault that --check or --compare found (" +
                      CodesOfRank(2) +
                      "), then a module that could not be inspected; among equals, the first "
                      "in the order of the report. With --find and without --check, only 0 or 3: "
                      "whether a module registers the name. The report's last line, its summary, "
                      "names every cause.");
  return text;
}

// These lines are broken by hand and do not pass through Wrapped, so an edit has to keep them
// within kHelpWidth itself. The defaults quoted (10 seconds, 4096, 1024, 256) and the demo's
// module name are plain text too: changing one in the code means changing it here.
std::string UsageText() {
  // Begins as a std::string because two literals cannot be joined with +; the constants between
  // the pieces are appended to it.
  return std::string(
             "Usage: qor-inspect [OPTION]... [MODULE]...\n"
             "  or:  qor-inspect --all [-j N] [OPTION]...\n"
             "  or:  qor-inspect --find NAME|IDENTIFIER [OPTION]... [MODULE]...\n"
             "  or:  qor-inspect --demo [OPTION]... [MODULE]\n"
             "Loads each module as the application does, runs its registration and\n"
             "reports its marker, its registration table, its switches and what its load\n"
             "cost. With no module, lists the modules on the search path, loading none.\n"
             "With --all, inspects every module on the search path, several at once, and\n"
             "reports them by name. What an inspection finds is kept in a result cache and\n"
             "taken from there as long as the module's files and what decides the result\n"
             "stay as they were. The report ends with every fault again and a summary.\n"
             "\n"
             "With --demo, loads one module (Brenmod unless one is given), builds sample\n"
             "documents and runs the module's layout services QOR2DLLoadServices on them:\n"
             "each call, its result code, its out-parameter and the lines it wrote.\n"
             "\n"
             "Inspecting a module runs its code: its load code (static initialisers), its\n"
             "marker, its registration entries, its switch queries and, with --demo, its\n"
             "layout services. Each module runs in a child process of its own, in a session\n"
             "of its own without the terminal, with no descriptor of the tool's but its\n"
             "streams, stopped at the time limit or past its memory, and every process it\n"
             "starts is ended with it; what it writes is shown apart from the report, and\n"
             "its report is taken only if it agrees with the module's file.\n"
             "\n"
             "On Linux, the child is also sandboxed before the load: the tool and its\n"
             "workers are not dumpable, so that no module traces them or opens their memory\n"
             "or descriptors; the child holds no capability, may not gain privileges, and\n"
             "under Landlock writes no file (but the abnormal-end log of the development\n"
             "stage), executes no program, binds or connects no TCP socket, and signals no\n"
             "process and reaches no abstract socket outside its inspection, as far as the\n"
             "kernel's Landlock ABI offers (6 for all of it). A system-call filter refuses\n"
             "it besides to set another process's limits, listen, use multipath TCP, SCTP or\n"
             "another transport that Landlock does not see, a socket family but unix, IPv4,\n"
             "IPv6 and netlink, io_uring, System V IPC, POSIX message queues or the keyrings,\n"
             "and ends it at a call of another architecture. The report's sandbox says what\n"
             "was applied, and a run says what is missing. The memory limit counts every\n"
             "process of an inspection and the shared memory they hold. Windows has none of\n"
             "these: there each child runs in a job object that ends what it starts.\n"
             "\n"
             "Options:\n"
             "  MODULE              a module name: ") +
         kModuleFileHelp +
         "\n"
         "  --file FILE         a module file, opened as given\n"
         "  --module-path DIRS  the search path, directories separated by '" +
         kSearchPathSeparator +
         "'; without it,\n"
         "                      QOR_MODULE_PATH, and when that is unset or empty, the folder\n"
         "                      that the platform library was loaded from\n"
         "  --timeout SECONDS   the time limit of one module's inspection (default 10)\n"
         "  --memory-limit MIB  the memory one inspection may use (default 4096; 0 for\n"
         "                      none): on Linux every process of it and the shared memory\n"
         "                      they hold, beyond what the child shares with the tool\n"
         "  --file-size-limit MIB\n"
         "                      the size of any file one inspection may write, on Linux\n"
         "                      (default 1024; 0 for none)\n"
         "  --process-limit N   the processes one inspection may start beyond its user's,\n"
         "                      on Linux (default 256; 0 for none; a privileged user is\n"
         "                      not held to it)\n"
         "  --all               every module on the search path; with --check, a folder of\n"
         "                      it that cannot be read fails the run, as does a path of no\n"
         "                      module\n"
         "  -j, --jobs N        inspect up to N modules at once (default: the cores this\n"
         "                      process may run on), but no more than the memory available\n"
         "                      at the start (or the tool's cgroup allows) holds at the\n"
         "                      memory limit of each; an N given is lowered with one line\n"
         "  --find NAME|IDENTIFIER\n"
         "                      print the modules that register the interface of this\n"
         "                      name or identifier (every module on the search path\n"
         "                      unless modules are named); exit with 3 when none does\n"
         "  --cache FILE        the result cache, a database (default: QOR_INSPECT_CACHE,\n"
         "                      else qor-inspect/results.sqlite in the user's cache\n"
         "                      folder; QOR_INSPECT_CACHE set empty turns it off; a\n"
         "                      Windows build keeps no results)\n"
         "  --no-cache          neither read nor write the result cache\n"
         "  --rescan            inspect every module again, and cache what it finds\n"
         "  --strict-sandbox    fail before loading anything when this system cannot apply\n"
         "                      the whole sandbox (Linux; on Windows it always fails)\n"
         "  -q, --quiet         no progress line on a terminal\n"
         "  --check             fail unless every module is sound: its entries each bind\n"
         "                      an identifier that the dictionary keeps and return their\n"
         "                      module's object; with --demo, every call gives back every\n"
         "                      reference it took; and of the modules together, no\n"
         "                      identifier of two interfaces, no interface of two\n"
         "                      identifiers, no interface of two modules\n"
         "  --compare FILE      compare each module's registration tables with those of the\n"
         "                      --json report FILE of an earlier build: an interface removed\n"
         "                      or moved, or its identifier, framework, parent or kind\n"
         "                      changed, is incompatible; an interface added is allowed;\n"
         "                      with --all, a module of FILE that the path lacks fails\n"
         "  --demo              run the layout services on sample documents\n"
         "  --json              one JSON document instead of text\n"
         "  -h, --help          this text\n"
         "  --version           the version of qor-inspect\n"
         "\n" +
         ExitStatusText();
}

std::string VersionText() {
  return std::string("qor-inspect (Brenframe) ") + QOR_INSPECT_VERSION + "\n";
}
