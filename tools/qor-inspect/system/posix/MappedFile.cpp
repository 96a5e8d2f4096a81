#include "MappedFile.h"

#include "Descriptors.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The query of one mapping of /proc/PID/maps, as Linux 6.11 defines it
// (struct procmap_query of <linux/fs.h>; the system's headers may be older
// than the kernel). The kernel reads `size` first and takes a shorter
// struct of an older definition, so that these fields are all it needs.
struct MapQuery {
  std::uint64_t size;
  std::uint64_t queryFlags;
  std::uint64_t queryAddress;
  std::uint64_t start, end, flags, pageSize, offset;
  std::uint64_t inode;
  std::uint32_t deviceMajor, deviceMinor;
  std::uint32_t nameSize, buildIdSize;
  std::uint64_t nameAddress, buildIdAddress;
};
static_assert(sizeof(MapQuery) == 104, "the kernel's struct procmap_query");
constexpr unsigned long kMapQuery = _IOWR('f', 17, MapQuery);

// Where a line of /proc/self/maps, "start-end perms offset major:minor
// inode path", lies against an address: short of it (or not readable),
// holding it, or past it (the lines are in address order).
enum class LinePlace { Short, Holds, Past };

// Where `line` lies against `address`; when it holds it, its file in
// `identity`.

LinePlace ReadLine(const char* line, std::uintptr_t address, MappedFileIdentity& identity) {
  // Each number is read where the last one ended; strtoull stops at the
  // separator, which the next read steps over.
  char* end = nullptr;
  const unsigned long long start = std::strtoull(line, &end, 16);
  if (*end != '-') return LinePlace::Short;
  const unsigned long long stop = std::strtoull(end + 1, &end, 16);
  if (address < start) return LinePlace::Past;
  if (address >= stop) return LinePlace::Short;
  // Past the permissions and the offset to the device.
  for (int field = 0; field < 2 && end; ++field) end = std::strchr(end + 1, ' ');
  if (!end) return LinePlace::Short;
  const unsigned long major = std::strtoul(end + 1, &end, 16);
  if (*end != ':') return LinePlace::Short;
  const unsigned long minor = std::strtoul(end + 1, &end, 16);
  identity.device = makedev(major, minor);
  identity.inode = static_cast<ino_t>(std::strtoull(end, &end, 10));
  return LinePlace::Holds;
}

// Reads `maps`, open at its start, line by line until the mapping that
// holds `address`; no further, since the kernel writes the text as it is
// read.
std::optional<MappedFileIdentity> FromMaps(int maps, std::uintptr_t address) {
  // What a line holds before its path fits in this; the path is skipped.
  char line[160];
  std::size_t length = 0;
  char block[4096];
  for (;;) {
    const ssize_t count = read(maps, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    for (ssize_t at = 0; at < count; ++at) {
      if (block[at] != '\n') {
        if (length < sizeof line - 1) line[length++] = block[at];
        continue;
      }
      line[length] = '\0';
      length = 0;
      MappedFileIdentity identity;
      switch (ReadLine(line, address, identity)) {
        case LinePlace::Holds:
          return identity;
        case LinePlace::Past:
          return std::nullopt;
        case LinePlace::Short:
          break;
      }
    }
  }
}

// Asks the kernel through `source` of the mapping that holds `address`,
// `maps` open at its start; false when the kernel has no such query.
bool Ask(int maps, MapSource source, std::uintptr_t address,
         std::optional<MappedFileIdentity>& answer) {
  if (source == MapSource::Maps) {
    answer = FromMaps(maps, address);
    return true;
  }
  MapQuery query{};
  query.size = sizeof query;
  query.queryAddress = address;
  // No flag: the mapping that holds the address itself, not the next one.
  if (ioctl(maps, kMapQuery, &query) == 0) {
    answer = MappedFileIdentity{makedev(query.deviceMajor, query.deviceMinor),
                                static_cast<ino_t>(query.inode)};
    return true;
  }
  answer = std::nullopt;
  return errno == ENOENT;
}

}  // namespace

std::optional<MappedFileIdentity> FileMappedAt(const void* address) {
  const Descriptor maps(open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (maps.Get() < 0) return std::nullopt;
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::optional<MappedFileIdentity> answer;
  if (!Ask(maps.Get(), MapSource::Query, at, answer)) Ask(maps.Get(), MapSource::Maps, at, answer);
  return answer;
}

std::optional<MappedFileIdentity> FileMappedAt(const void* address, MapSource source) {
  const Descriptor maps(open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
  if (maps.Get() < 0) return std::nullopt;
  std::optional<MappedFileIdentity> answer;
  Ask(maps.Get(), source, reinterpret_cast<std::uintptr_t>(address), answer);
  return answer;
}
