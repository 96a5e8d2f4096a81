#ifndef QOROtherModule_h
#define QOROtherModule_h

// A module other than Brenmod: its drawing sheets are components that answer
// Brenmod's QORIDrwPrintable.

#include "QORBaseUnknown.h"
#include "QORResult.h"

#define OTHER_MODULE_API __attribute__((visibility("default")))

// A new drawing sheet titled `title` (copied), answering QORIDrwPrintable.
// The caller owns the one reference that it carries.
OTHER_MODULE_API QORBaseUnknown* QORCreateDrawingSheet(const char* title);

// Prints `object` on `printer` if it answers QORIDrwPrintable: the result of
// its Print, else E_NOINTERFACE. Both pointers are borrowed; every reference
// taken is given back.
OTHER_MODULE_API HRESULT QORPrintIfPrintable(QORBaseUnknown* object, QORBaseUnknown* printer);

// How often the drawing sheet `object` has been printed; -1 when `object` is
// not a drawing sheet of this module.
OTHER_MODULE_API int QORTimesPrinted(const QORBaseUnknown* object);

#endif
