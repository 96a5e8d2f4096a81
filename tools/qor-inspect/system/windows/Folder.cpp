/*
 * Lists the wanted entries of a folder, each with the reason why it cannot serve as a file, if
 * there is one. The folder's attributes are checked first, then a search walks its entries, and
 * links are opened to see what they lead to. Problems are returned as text, not thrown: one of the
 * folder itself goes into the content, one of an entry stays with that entry.
 */
#include "Folder.h"

#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

std::string CannotBeRead(DWORD error) { return "cannot be read: " + WindowsErrorText(error); }

// Closes a handle of the system on every path.
struct OpenHandle {
  HANDLE handle;
  // Search handles need FindClose and file handles CloseHandle, so the closing function travels
  // with the handle.
  BOOL(WINAPI* close)(HANDLE);
  ~OpenHandle() {
    if (handle != INVALID_HANDLE_VALUE) close(handle);
  }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
};

// What the symbolic link (a reparse point) `path` leads to, opened as the
// loader would open it, links followed.
std::optional<std::string> ProblemOfLink(const std::string& path) {
  // Without backup semantics a link to a directory would fail to open, and would be reported as
  // unreadable instead of as what it is.
  const OpenHandle target{
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
      CloseHandle};
  if (target.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return "is a dangling symbolic link";
    if (error == ERROR_CANT_RESOLVE_FILENAME) return "is a loop of symbolic links";
    return CannotBeRead(error);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(target.handle, &information)) return CannotBeRead(GetLastError());
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return "is a symbolic link to a directory";
  return std::nullopt;
}

std::optional<std::string> ProblemOfEntry(const std::string& folder,
                                          const WIN32_FIND_DATAA& entry) {
  // Tested before the directory bit, since a link to a directory carries both attributes.
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return ProblemOfLink(folder + "\\" + entry.cFileName);
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
  return std::nullopt;
}

}  // namespace

FolderContent ReadFolder(const std::string& folder,
                         const std::function<bool(const std::string& name)>& wanted) {
  FolderContent content;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    content.problem = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                          ? std::string("does not exist")
                          : CannotBeRead(error);
    return content;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    content.problem = "is not a folder";
    return content;
  }
  const char last = folder.empty() ? '\\' : folder.back();
  // "C:\mods" becomes "C:\mods\*", and "C:\" becomes "C:\*" without a doubled separator.
  const std::string pattern = folder + (last == '\\' || last == '/' ? "*" : "\\*");
  WIN32_FIND_DATAA entry{};
  const OpenHandle search{
      FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                       FIND_FIRST_EX_LARGE_FETCH),
      FindClose};
  if (search.handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // No match at all means an empty folder, such as a drive's root, which has no "." entry; that
    // is no problem.
    if (error != ERROR_FILE_NOT_FOUND) content.problem = CannotBeRead(error);
    return content;
  }
  // The search's opening call has already filled the first entry, so the body runs before the next
  // one is fetched.
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == ".." || !wanted(name)) continue;
    content.entries.push_back({name, ProblemOfEntry(folder, entry)});
  } while (FindNextFileA(search.handle, &entry));
  // The loop ends on failure as well as at the end, and the last error tells which. Entries read
  // before a failure are kept beside the problem.
  const DWORD error = GetLastError();
  if (error != ERROR_NO_MORE_FILES) content.problem = CannotBeRead(error);
  return content;
}
