#ifndef NotemodExport_h
#define NotemodExport_h

// Marks what the Notemod module exports; everything else stays hidden.
#if defined(_WIN32)
#if defined(NOTEMOD_BUILDING)
#define NOTEMOD_API __declspec(dllexport)
#else
#define NOTEMOD_API __declspec(dllimport)
#endif
#else
#define NOTEMOD_API __attribute__((visibility("default")))
#endif

#endif
