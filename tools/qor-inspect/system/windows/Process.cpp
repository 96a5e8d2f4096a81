#include "Process.h"

#include "File.h"
#include "SystemError.h"
#include "WindowsError.h"

#include "WindowsProcess.h"

#include <psapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + WindowsErrorText(GetLastError()));
}

// Reads pipes into their sinks, each on a thread of its own, until the
// pipes' last writers have gone or the reads are stopped: a writer that no
// job ends (a handle that a module gave to a process outside its job)
// holds them no longer than the wait that Finish is given.
class Readers {
public:
  Readers() = default;
  ~Readers() { Cancel(); }
  Readers(const Readers&) = delete;
  Readers& operator=(const Readers&) = delete;

  void Start(HANDLE pipe, std::string& sink, std::size_t limit) {
    reads_.push_back(std::make_unique<Read>(pipe, sink, limit));
    const HANDLE thread = CreateThread(nullptr, 0, ReadToTheEnd, reads_.back().get(), 0, nullptr);
    if (!thread) {
      reads_.pop_back();
      Fail("no thread to read the inspection's output");
    }
    threads_.push_back(thread);
  }

  // Waits until every pipe's last writer has gone, or `milliseconds` have
  // passed, and stops the reads that are left.
  void Finish(DWORD milliseconds) {
    if (!threads_.empty())
      WaitForMultipleObjects(static_cast<DWORD>(threads_.size()), threads_.data(), TRUE,
                             milliseconds);
    Cancel();
  }

private:
  struct Read {
    Read(HANDLE pipe, std::string& sink, std::size_t limit)
        : pipe(pipe), sink(&sink), limit(limit) {}
    HANDLE pipe;
    std::string* sink;
    std::size_t limit;
    std::atomic<bool> stopped{false};
  };

  static DWORD WINAPI ReadToTheEnd(void* context) {
    Read& read = *static_cast<Read*>(context);
    char buffer[65536];
    DWORD count = 0;
    // Until the last writer has gone; a read of no bytes is another's
    // write of none, not the end.
    while (!read.stopped && ReadFile(read.pipe, buffer, sizeof buffer, &count, nullptr))
      if (read.sink->size() < read.limit)
        read.sink->append(buffer, std::min<std::size_t>(count, read.limit - read.sink->size()));
    return 0;
  }

  // A read is cancelled over and over until its thread ends: a thread
  // between two reads would otherwise miss the one cancel and block in
  // the next read.
  void Cancel() {
    for (const auto& read : reads_) read->stopped = true;
    while (!threads_.empty() && WaitForMultipleObjects(static_cast<DWORD>(threads_.size()),
                                                       threads_.data(), TRUE, 10) == WAIT_TIMEOUT)
      for (const HANDLE thread : threads_) CancelSynchronousIo(thread);
    for (const HANDLE thread : threads_) CloseHandle(thread);
    threads_.clear();
    reads_.clear();
  }

  std::vector<std::unique_ptr<Read>> reads_;
  std::vector<HANDLE> threads_;
};

std::string SelfPath() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length == sizeof path) Fail("cannot find this program to run it");
  return std::string(path, length);
}

// A job that kills its processes when its last handle goes: the time limit
// stops the inspection and whatever the module's code started with it.
HANDLE KillingJob() {
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (!job) Fail("no job object for the inspection");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    Fail("the inspection's job object cannot be set up");
  }
  return job;
}

// Exit codes from this range are the codes of exceptions that ended the
// process, such as 0xC0000005 for an access violation.
constexpr unsigned long kFirstExceptionCode = 0xC0000000;

// The attribute list of a child's start that names the only handles it
// inherits; deleted when it goes.
class HandleList {
public:
  HandleList(HANDLE* handles, std::size_t bytes) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!InitializeProcThreadAttributeList(Get(), 1, 0, &size)) Fail("no attribute list");
    if (!UpdateProcThreadAttribute(Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, bytes,
                                   nullptr, nullptr)) {
      DeleteProcThreadAttributeList(Get());
      Fail("no list of the handles to inherit");
    }
  }
  ~HandleList() { DeleteProcThreadAttributeList(Get()); }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

private:
  mutable std::vector<char> storage_;
};

// The exit code given to the processes stopped at the time limit.
constexpr UINT kStoppedCode = 1;
// A module's crash ends the child at once, with the exception's code, as
// Windows ends a process whose exception nobody handles: without it, Wine
// starts its debugger first, which under load can take longer than the
// time limit, so that a crash would read as a hang.
LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

std::uint64_t WorkingSetOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return counters.WorkingSetSize;
}

// What ended the wait for the child.
enum class Stop { Ended, TimedOut, OutOfMemory };

// Waits until `process` ends, the deadline passes or its working set
// passes `memoryLimit`: the resident memory that the limit means on every
// system, watched as the POSIX build watches it. A job's own memory limit
// would hold its commit instead, which is another measure.
Stop Watch(HANDLE process, std::chrono::steady_clock::time_point deadline,
           std::uint64_t memoryLimit) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Stop::TimedOut;
    const auto wait = memoryLimit ? std::min(left, kMemoryWatch) : left;
    const DWORD milliseconds = static_cast<DWORD>(
        std::min<long long>(wait.count() + 1, static_cast<long long>(INFINITE) - 1));
    const bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    if (memoryLimit && WorkingSetOf(process) > memoryLimit) return Stop::OutOfMemory;
    if (ended) return Stop::Ended;
  }
}

}  // namespace

std::uint64_t ResidentBytesOfThisProcess() { return WorkingSetOf(GetCurrentProcess()); }

// Each child is a new run of this program: its own main runs it.
void SetToolMain(ToolMain) {}

// The job object holds every process that the child starts, which the
// time limit ends, and lets none of them leave it; this process watches
// the child's memory. The limits of file size and processes are the Linux
// build's (ProcessLimits). The file stays as checked through the parent's
// handle, which lets nobody write, rename or delete it.
ToolProcessEnd RunToolProcess(const std::string& option, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit, const ProcessLimits& limits,
                              const ModuleFile*) {
  ToolProcessEnd end;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  std::array<OwnedHandle, 3> reads, writes;  // standard output, standard error, channel
  for (std::size_t i = 0; i < 3; ++i) {
    if (!CreatePipe(reads[i].Out(), writes[i].Out(), &inheritable, 0) ||
        !SetHandleInformation(reads[i].Get(), HANDLE_FLAG_INHERIT, 0))
      Fail("no pipe");
  }
  OwnedHandle input(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inheritable, OPEN_EXISTING, 0, nullptr));
  if (input.Get() == INVALID_HANDLE_VALUE) Fail("no empty standard input");
  const OwnedHandle job(KillingJob());

  std::vector<std::string> argv{
      SelfPath(), option + "=" + std::to_string(reinterpret_cast<std::uintptr_t>(writes[2].Get()))};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string command = CommandLine(argv);
  // Only these handles reach the child, whatever else of this process is
  // inheritable.
  HANDLE handedOver[] = {input.Get(), writes[0].Get(), writes[1].Get(), writes[2].Get()};
  const HandleList inheritance(handedOver, sizeof handedOver);
  STARTUPINFOEXA startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.Get();
  startup.StartupInfo.hStdOutput = writes[0].Get();
  startup.StartupInfo.hStdError = writes[1].Get();
  startup.lpAttributeList = inheritance.Get();
  PROCESS_INFORMATION started{};
  // No error box for a module that crashes: its end is reported instead.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  if (!StartProcess([&] {
        return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                              nullptr, nullptr, &startup.StartupInfo, &started);
      }))
    Fail("cannot start the inspection");
  const OwnedHandle process(started.hProcess);
  const OwnedHandle mainThread(started.hThread);
  if (!AssignProcessToJobObject(job.Get(), process.Get())) {
    TerminateProcess(process.Get(), kStoppedCode);
    Fail("cannot put the inspection in its job");
  }
  ResumeThread(mainThread.Get());
  input.Reset();
  for (OwnedHandle& write : writes) write.Reset();
  // Gone first on every path: no read is left on a pipe when it is closed.
  Readers readers;
  readers.Start(reads[0].Get(), end.standardOutput, kStreamLimit);
  readers.Start(reads[1].Get(), end.standardError, kStreamLimit);
  readers.Start(reads[2].Get(), end.channel, kChannelLimit + 1);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  const Stop stop = Watch(process.Get(), deadline, limits.memoryBytes);
  // Whatever the module's code left running dies with the inspection, and
  // with it the last writers of the pipes.
  TerminateJobObject(job.Get(), kStoppedCode);
  WaitForSingleObject(process.Get(), INFINITE);
  // No process of the job writes now; a writer outside it is waited for
  // until the time limit, and at least a second, as on POSIX.
  const auto lastReads = std::max(deadline - std::chrono::steady_clock::now(),
                                  std::chrono::steady_clock::duration(kLastReads));
  readers.Finish(
      static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(lastReads).count()));
  if (end.channel.size() > kChannelLimit) {
    end.channel.resize(kChannelLimit);
    end.channelOverflowed = true;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  if (stop == Stop::TimedOut) {
    end.kind = ToolProcessEnd::Kind::TimedOut;
  } else if (stop == Stop::OutOfMemory) {
    end.kind = ToolProcessEnd::Kind::OutOfMemory;
  } else if (code >= kFirstExceptionCode) {
    end.kind = ToolProcessEnd::Kind::Signalled;
    end.status = code;
  } else {
    end.status = code;
  }
  return end;
}

void ConfineChild(const ProcessLimits&) { SetUnhandledExceptionFilter(EndAtOnce); }

bool WriteToChannel(const std::string& channel, const std::string& text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(
      static_cast<std::uintptr_t>(std::strtoull(channel.c_str(), nullptr, 10)));
  for (std::size_t written = 0; written < text.size();) {
    DWORD count = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1 << 20));
    if (!WriteFile(handle, text.data() + written, chunk, &count, nullptr) || count == 0) {
      CloseHandle(handle);
      return false;
    }
    written += count;
  }
  return CloseHandle(handle) != 0;
}

std::string SignalText(unsigned long status) {
  struct Known {
    unsigned long code;
    const char* name;
  };
  static constexpr Known kKnown[] = {
      {0xC0000005, "access violation"},
      {0xC000001D, "illegal instruction"},
      {0xC0000094, "integer division by zero"},
      {0xC00000FD, "stack overflow"},
      {0xC0000409, "fast fail"},
      {0xC0000374, "heap corruption"},
  };
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", status);
  std::string text = std::string("exception ") + code;
  for (const Known& known : kKnown)
    if (known.code == status) text += std::string(" (") + known.name + ")";
  return text;
}
