#ifndef Process_h
#define Process_h

// A second process of this program, as the inspection's isolation runs it:
// system/posix/Process.cpp and system/windows/Process.cpp hold the two
// implementations; the build picks the system's.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class ModuleFile;

// What an inspection's child may take of the system; 0 for no limit.
struct ProcessLimits {
  // Resident memory, which the parent watches: an AddressSanitizer or
  // ThreadSanitizer build maps far more address space than it uses, so no
  // limit of address space would do.
  std::uint64_t memoryBytes = 0;
  // The size of any file it writes (RLIMIT_FSIZE): a write past it ends
  // the child with SIGXFSZ.
  std::uint64_t fileSizeBytes = 0;
  // The processes that its user may have (RLIMIT_NPROC), counted from
  // those the user had when the tool started its first child: a fork past
  // it fails. The system does not hold a privileged user to it.
  std::uint64_t processes = 0;
};

struct ToolProcessEnd {
  enum class Kind {
    Exited,        // `status` is the exit status
    Signalled,     // `status` is the signal (on Windows, the exception code)
    TimedOut,      // stopped at the time limit
    OutOfMemory,   // stopped when its resident memory passed the limit
    FileTooLarge,  // ended by its write of a file past the size limit
  };
  Kind kind = Kind::Exited;
  unsigned long status = 0;
  std::string channel;             // what the process wrote to its channel
  bool channelOverflowed = false;  // it wrote more than kChannelLimit there
  std::string standardOutput;
  std::string standardError;
};

// What is kept of each of a process's streams; the rest is read and
// dropped, so that a module that writes without end neither blocks nor
// fills the tool's memory.
inline constexpr std::size_t kStreamLimit = 1 << 20;
// What the parent reads of the channel: well above the largest report of a
// real module (a table of thousands of interfaces), far below what could
// strain the parent. A child that sends more has its report refused.
inline constexpr std::size_t kChannelLimit = 4 << 20;

// How often the parent looks at a child's memory, when it has a limit.
inline constexpr std::chrono::milliseconds kMemoryWatch(10);
// How long the parent still reads a child's pipes after the child and
// what it started have ended, at least: until the time limit, should a
// writer be left all the same, and never less than this.
inline constexpr std::chrono::milliseconds kLastReads(1000);

// What a process of this program that RunToolProcess starts runs: the
// program's main, given the command line that it would have had. On POSIX
// that process is a fork of this one, which calls it at once and spares the
// start of a new program image (it is most of what a child costs); on
// Windows it is a new run of the program, whose own main is called.
using ToolMain = int (*)(int argc, const char* const* argv);
void SetToolMain(ToolMain main);

// Runs this program with `option`=CHANNEL followed by `arguments` and
// waits for it to end, or stops it when it runs past `limit` or past its
// memory. The child runs in a session of its own, without a controlling
// terminal, with standard input empty, standard output and error captured,
// the channel, `file` (when given) handed over, and no other descriptor of
// this process. When it ends, or is stopped, every process that it started
// is ended too, also one that left its session: this process is their
// subreaper. Raises SystemError (Refused) when the child cannot be started.
ToolProcessEnd RunToolProcess(const std::string& option, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit, const ProcessLimits& limits,
                              const ModuleFile* file);

// In the child, before anything of a module runs: closes every descriptor
// but the standard streams, the channel and the handed-over file, turns
// core dumps off and applies the limits that the system holds the child to
// itself (file size, processes); on Windows, makes a crash end the child at
// once, with no debugger started. Raises SystemError (Refused) when a limit
// cannot be set.
void ConfineChild(const ProcessLimits& limits);

// In the child: writes `text` whole to the channel that its command line
// named. False when it cannot.
bool WriteToChannel(const std::string& channel, const std::string& text);

// The memory of this process that is resident, in bytes (on Windows, its
// working set); 0 when the system cannot tell.
std::uint64_t ResidentBytesOfThisProcess();

// "signal SIGSEGV (Segmentation fault)", or on Windows "exception
// 0xC0000005".
std::string SignalText(unsigned long status);

#endif
