#ifndef BrenmodExport_h
#define BrenmodExport_h

// Marks what the Brenmod module exports; everything else stays hidden.
#if defined(_WIN32)
#if defined(BRENMOD_BUILDING)
#define BRENMOD_API __declspec(dllexport)
#else
#define BRENMOD_API __declspec(dllimport)
#endif
#else
#define BRENMOD_API __attribute__((visibility("default")))
#endif

#endif
