#ifndef QOROtherModule_h
#define QOROtherModule_h

// A module other than Brenmod: its drawing sheets are components that answer
// Brenmod's QORIDrwPrintable, and it finds a drawing's 2D-layout container
// through Brenmod's layout services.

#include "QORBaseUnknown.h"
#include "QORIContainer.h"
#include "QORResult.h"

#define OTHER_MODULE_API __attribute__((visibility("default")))

// The class identifier of the module's drawing sheets, bound to their
// metaclass in the dictionary when the platform runs the module's
// registration.
OTHER_MODULE_API extern GUID CLSID_QOROtherDrawingSheet;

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

// The 2D-layout container of the drawing that holds a feature, as Brenmod's
// layout services answer.
struct QORDrawingLayout {
  HRESULT found;             // what Get2DLContFromApplicativeContext returned
  QORIContainer_var layout;  // the container it handed out; empty when none
  HRESULT loaded;            // what Is2DLContLoaded returned
};

// Looks up the 2D-layout container of the drawing that holds `feature` and
// asks whether it is loaded. `feature` is borrowed; the container found is
// held by the result's handle, and no other reference is kept. Brenmod's
// report lines, if any, go to standard output.
OTHER_MODULE_API QORDrawingLayout QORFindDrawingLayout(QORBaseUnknown* feature);

#endif
