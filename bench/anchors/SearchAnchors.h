#ifndef SearchAnchors_h
#define SearchAnchors_h

// The least that a listing of the search path must ask of the system, in
// the anchors' library: what qor-inspect's listing would cost if it kept
// nothing and decided nothing.

#include "AnchorExport.h"

#include <cstddef>

// Opens each of the `count` folders of `folders`, reads the name of every
// entry once, and closes it; the number of entries read, "." and ".."
// apart.
BENCH_ANCHOR_API std::size_t AnchorReadFolders(const char* const* folders, std::size_t count);

#endif
