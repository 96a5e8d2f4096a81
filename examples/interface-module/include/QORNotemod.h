#ifndef QORNotemod_h
#define QORNotemod_h

// Notemod, a module that defines interfaces of its own: its notes are
// components that answer its QORINoteText and QORINoteAnchor and also
// Brenmod's QORIDrwPrintable.

#include "NotemodExport.h"
#include "QORBaseUnknown.h"

#include <cstddef>

// A new note of `text` (copied; null is taken as empty) anchored at (x, y).
// The caller owns the one reference that it carries.
NOTEMOD_API QORBaseUnknown* QORCreateNote(const char* text, double x, double y);

// The text of `object` if it answers QORINoteText, else null. The text is
// the note's: it stays valid while the note keeps it.
NOTEMOD_API const char* QORTextOfNote(QORBaseUnknown* object);

// Prints on `printer`, in their order, each of the `count` objects that
// answers Brenmod's QORIDrwPrintable, and answers how many printed with
// S_OK; an object that does not answer the interface is passed over. Every
// pointer is borrowed, and every reference taken is given back.
NOTEMOD_API std::size_t QORPrintEach(QORBaseUnknown* const objects[], std::size_t count,
                                     QORBaseUnknown* printer);

#endif
