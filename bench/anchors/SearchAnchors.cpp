/*
 * Reads folders one at a time through the C directory calls, keeping only a running count.
 */
#include "SearchAnchors.h"

#include <dirent.h>

#include <cstring>

std::size_t AnchorReadFolders(const char* const* folders, std::size_t count) {
  std::size_t entries = 0;
  for (std::size_t at = 0; at < count; ++at) {
    DIR* folder = opendir(folders[at]);
    // A folder that cannot be opened adds nothing, and the rest are still read.
    if (!folder) continue;
    while (const dirent* entry = readdir(folder))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++entries;
    closedir(folder);
  }
  return entries;
}
