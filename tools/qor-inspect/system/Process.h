#ifndef Process_h
#define Process_h

// A second process of this program, as the inspection's isolation runs it:
// system/posix/Process.cpp and system/windows/Process.cpp hold the two
// implementations; the build picks the system's.

#include <chrono>
#include <string>
#include <vector>

struct ToolProcessEnd {
  enum class Kind {
    Exited,     // `status` is the exit status
    Signalled,  // `status` is the signal (on Windows, the exception code)
    TimedOut,   // stopped at the time limit
  };
  Kind kind = Kind::Exited;
  unsigned long status = 0;
  std::string channel;  // what the process wrote to its channel
  std::string standardOutput;
  std::string standardError;
};

// What is kept of each of a process's streams; the rest is read and
// dropped, so that a module that writes without end neither blocks nor
// fills the tool's memory.
inline constexpr std::size_t kStreamLimit = 1 << 20;
// The same for the channel, which only a module's report could fill.
inline constexpr std::size_t kChannelLimit = std::size_t{1} << 28;

// Runs this program with `option`=CHANNEL followed by `arguments`, standard
// input empty, standard output and error captured, and waits for it to
// end, or stops it (and whatever it started) when it runs past `limit`.
// Raises SystemError (Refused) when the process cannot be started.
ToolProcessEnd RunToolProcess(const std::string& option, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit);

// In the child: writes `text` whole to the channel that its command line
// named. False when it cannot.
bool WriteToChannel(const std::string& channel, const std::string& text);

// "signal SIGSEGV (Segmentation fault)", or on Windows "exception
// 0xC0000005".
std::string SignalText(unsigned long status);

#endif
