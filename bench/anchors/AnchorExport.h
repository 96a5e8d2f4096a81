#ifndef AnchorExport_h
#define AnchorExport_h

// The anchors' library is built like the module: hidden by default, only
// what the benchmarks call exported, so that a call of an anchor crosses the
// same kind of library boundary as a call of the module.
#define BENCH_ANCHOR_API __attribute__((visibility("default")))

#endif
