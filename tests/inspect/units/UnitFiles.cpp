/*
 * Gives unit tests their folders, library paths and special files, with separate bodies for
 * Windows and POSIX where the systems differ. Folder and library paths pass through BuiltFile, so
 * they share one absolute form. The POSIX makers of special files throw when they fail, while the
 * Windows ones make nothing and return false, so a caller tests the result before it goes on.
 */
#include "UnitFiles.h"

#include "OperatingSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef _WIN32
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace fs = std::filesystem;

fs::path FreshFolder(const std::string& name) {
  // Each system's own: Wine cannot remove the FIFOs that a POSIX run may
  // have left in a folder of the same name.
#ifdef _WIN32
  const fs::path folder = fs::path(testing::TempDir()) / ("inspect-units-windows-" + name);
#else
  const fs::path folder = fs::path(testing::TempDir()) / ("inspect-units-" + name);
#endif
  // The old folder goes first, since create_directories accepts one that exists and would keep
  // what an earlier run left in it.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return BuiltFile(folder.string());
}

std::string BuiltFile(const std::string& path) {
  // Only the path's text is normalised: /a/b/../c becomes /a/c, with no symbolic link followed and
  // no need for the file to exist.
  return fs::absolute(fs::path(path).make_preferred()).lexically_normal().string();
}

std::string FixtureLibrary(const std::string& name) {
#ifdef _WIN32
  return BuiltFile(std::string(FIXTURE_MODULE_DIR) + "/" + name + ".dll");
#else
  return BuiltFile(std::string(FIXTURE_MODULE_DIR) + "/lib" + name + ".so");
#endif
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

#ifdef _WIN32
bool MakeFifoAt(const fs::path&) { return false; }
bool MakeSocketAt(const fs::path&) { return false; }
bool MakeLinkAt(const fs::path&, const fs::path&) { return false; }
const char* UnreadableFilesCannotBeMade() {
  return "Windows files have no mode that refuses a read";
}
void DropPrivileges() {}
#else
bool MakeFifoAt(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return true;
}

bool MakeSocketAt(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating null needs a place too, hence >=: where sun_path has 108 bytes, 107 characters
  // fit and 108 are refused before strcpy runs.
  if (path.string().size() >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + path.string());
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      socket >= 0 && bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) close(socket);  // the file stays
  if (!bound) throw std::runtime_error("cannot bind a socket at " + path.string());
  return true;
}

bool MakeLinkAt(const fs::path& path, const fs::path& target) {
  fs::create_symlink(target, path);
  return true;
}

const char* UnreadableFilesCannotBeMade() {
  // As root, the mode holds only nobody, who must reach the tests' folder
  // for it to be the mode that refuses (not so under root's home).
  static const bool reaches = geteuid() != 0 || NobodyReaches({testing::TempDir()});
  return reaches ? nullptr : "the user nobody cannot reach the tests' folder";
}

void DropPrivileges() {
  if (geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  // The order matters: changing the groups needs root's rights, which setresuid gives up last.
  // Real, effective and saved ids all change, so none is left to return to root by.
  if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
      setresuid(kNobody, kNobody, kNobody) != 0)
    throw std::runtime_error("cannot become nobody");
}
#endif
