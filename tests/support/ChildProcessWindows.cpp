#include "ChildProcess.h"

#include "WindowsProcess.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Windows names variables without regard to case. An entry's name may
// begin with '=', as the per-drive current folders ("=C:=C:\...") do.
std::string UpperName(const std::string& entry) {
  std::string name = entry.substr(0, entry.find('=', 1));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The child's environment block: this process's variables with `changes`
// applied, sorted by name as CreateProcess expects, each ended by a NUL and
// the whole by one more.
std::string EnvironmentBlock(const EnvironmentChanges& changes) {
  std::vector<std::string> changed;
  for (const auto& change : changes) changed.push_back(UpperName(change.first));
  std::vector<std::string> entries;
  for (char** entry = _environ; *entry; ++entry)
    if (std::find(changed.begin(), changed.end(), UpperName(*entry)) == changed.end())
      entries.push_back(*entry);
  for (const auto& [name, value] : changes)
    if (value) entries.push_back(name + "=" + *value);
  std::sort(entries.begin(), entries.end(), [](const std::string& left, const std::string& right) {
    return UpperName(left) < UpperName(right);
  });
  std::string block;
  for (const std::string& entry : entries) block.append(entry).push_back('\0');
  block.push_back('\0');
  return block;
}

void ReadToEnd(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0)
    sink.append(buffer, count);
}

// A child inherits every inheritable handle open when it is created. While
// one call makes its pipes and starts its child, no other call may, so that
// no child holds another child's pipe open.
std::mutex creationMutex;

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                     ChildErrorStream errorStream) {
  ChildResult result;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  OwnedHandle outRead, outWrite, errRead, errWrite, input;
  PROCESS_INFORMATION process{};
  std::string command = CommandLine(argv);
  std::string block = EnvironmentBlock(environment);
  {
    std::lock_guard<std::mutex> lock(creationMutex);
    if (!CreatePipe(outRead.Out(), outWrite.Out(), &inheritable, 0) ||
        !CreatePipe(errRead.Out(), errWrite.Out(), &inheritable, 0))
      throw std::runtime_error("pipe failed");
    SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);
    *input.Out() = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError =
        errorStream == ChildErrorStream::IntoOutput ? outWrite.Get() : errWrite.Get();
    const BOOL created = StartProcess([&] {
      return CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, block.data(),
                            nullptr, &startup, &process);
    });
    const DWORD error = GetLastError();
    // Only the child holds the writing ends now, so the pipes end with it.
    outWrite.Reset();
    errWrite.Reset();
    input.Reset();
    if (!created) {
      result.err = "spawn failed: error " + std::to_string(error);
      return result;
    }
  }
  OwnedHandle child(process.hProcess);
  OwnedHandle childThread(process.hThread);

  // Standard error is read on a thread of its own, so that neither pipe
  // fills up while the other is read.
  std::thread errorReader(ReadToEnd, errRead.Get(), std::ref(result.err));
  ReadToEnd(outRead.Get(), result.out);
  errorReader.join();

  WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.Get(), &code);
  // A status with both top bits set is an exception's: the child did not exit.
  result.exitCode = (code & 0xC0000000u) == 0xC0000000u ? -1 : static_cast<int>(code);
  return result;
}

std::string SelfPath() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length == sizeof path)
    throw std::runtime_error("cannot find the running executable");
  return std::string(path, length);
}
