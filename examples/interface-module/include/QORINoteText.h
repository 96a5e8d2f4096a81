#ifndef QORINoteText_h
#define QORINoteText_h

#include "NotemodExport.h"
#include "QORInterfaceDeclaration.h"

// The identifier of QORINoteText, 47ED855B-3F54-486C-80D7-2F130392C530.
extern NOTEMOD_API GUID IID_QORINoteText;

// The text of a note on a drawing.
class NOTEMOD_API QORINoteText : public QORBaseUnknown {
  QOR_DECLARE_INTERFACE(QORINoteText)

  // Gives the note's text, which the note owns and keeps until it is set
  // anew or the note goes.
  virtual HRESULT GetText(const char** text) = 0;
  // Replaces the note's text with a copy of `text`; E_FAIL for null.
  virtual HRESULT SetText(const char* text) = 0;
};

QOR_DECLARE_HANDLE(QORINoteText, NOTEMOD_API);

#endif
