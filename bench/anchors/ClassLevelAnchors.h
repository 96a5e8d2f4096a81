#ifndef ClassLevelAnchors_h
#define ClassLevelAnchors_h

// The alternatives to the module's class-level queries. Each hands out one
// object, made at run time, and the same one on every call; the object is
// never destroyed.

#include "AnchorExport.h"

// What the anchors hand out: a stand-in for a metaclass.
struct AnchorClass {
  const char* name;
};

// The limit: a plain global pointer, set at load, returned with no guard and
// no test. No query reached across a library boundary can cost less.
BENCH_ANCHOR_API const AnchorClass* AnchorPlainGlobal();
// The name held by AnchorPlainGlobal()'s object, read the same way.
BENCH_ANCHOR_API const char* AnchorPlainGlobalName();

// Made by a function-local static: after the first call, the compiler's
// guard read and a test.
BENCH_ANCHOR_API const AnchorClass* AnchorLocalStatic();
// The name held by AnchorLocalStatic()'s object, read the same way.
BENCH_ANCHOR_API const char* AnchorLocalStaticName();

// Made under std::call_once: every call goes through the once-flag.
BENCH_ANCHOR_API const AnchorClass* AnchorCallOnce();
// The name held by AnchorCallOnce()'s object, read the same way.
BENCH_ANCHOR_API const char* AnchorCallOnceName();

// A relaxed increment of one process-wide counter: what one shared write
// costs when several threads make it, for contrast with the thread rows.
// Returns the new value.
BENCH_ANCHOR_API long AnchorSharedIncrement();

#endif
