#ifndef BenchAnchors_h
#define BenchAnchors_h

// The best alternatives to the module's class-level queries, built in a
// shared library of the same kind as the module (hidden by default, these
// exported), so that a call of either crosses the same kind of boundary.
// Each lazily makes one object on first use and hands out the same one
// afterwards; the object is never destroyed.

#define BENCH_ANCHOR_API __attribute__((visibility("default")))

// What the anchors hand out: a stand-in for a metaclass.
struct AnchorClass {
  const char* name;
};

// Made by a function-local static: after the first call, the compiler's
// guard read and a test.
BENCH_ANCHOR_API const AnchorClass* AnchorLocalStatic();
// The name held by AnchorLocalStatic()'s object, read the same way.
BENCH_ANCHOR_API const char* AnchorLocalStaticName();

// Made under std::call_once: every call goes through the once-flag.
BENCH_ANCHOR_API const AnchorClass* AnchorCallOnce();
// The name held by AnchorCallOnce()'s object, read the same way.
BENCH_ANCHOR_API const char* AnchorCallOnceName();

// A relaxed increment of one process-wide counter: what a shared write on
// a hot path costs when several threads make it, for the thread-scaling
// measurements to be checked against. Returns the new value.
BENCH_ANCHOR_API long AnchorSharedIncrement();

#endif
