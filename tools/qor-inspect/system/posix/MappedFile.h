#ifndef MappedFile_h
#define MappedFile_h

// Which file a mapping of this process holds, as the kernel tells it: the
// child's proof that the library the loader gave it is the file handed
// over (Library.h, IsHandedOverLibrary).

#include <sys/types.h>

#include <optional>

// A file's device and inode, as stat gives them; both 0 for a mapping of
// no file.
struct MappedFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Where the kernel tells which file a mapping holds.
enum class MapSource {
  Query,  // the query of one mapping, PROCMAP_QUERY (Linux 6.11)
  Maps,   // the text of /proc/self/maps, read as far as the mapping's line
};

// The file of the mapping of this process that holds `address`; nothing
// when none holds it, or the system cannot tell. Asked through the query,
// or where the kernel lacks it, read from the maps.
std::optional<MappedFileIdentity> FileMappedAt(const void* address);

// The same through `source` alone: nothing also when the kernel does not
// answer that way.
std::optional<MappedFileIdentity> FileMappedAt(const void* address, MapSource source);

#endif
