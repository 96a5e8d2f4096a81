// Uses the other module as the application's code would: casts a handle to
// Brenmod's interface on the module's component and prints through it, then
// has the module find a drawing's 2D-layout container from its features.

#include "QORDictionary.h"
#include "QORDocument.h"
#include "QORIDrwPrintable.h"
#include "QORISpecMemento.h"
#include "QORLayoutScene.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"
#include "QOROtherModule.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const char* ResultName(HRESULT result) {
  switch (result) {
    case S_OK:
      return "S_OK";
    case S_FALSE:
      return "S_FALSE";
    case E_NOINTERFACE:
      return "E_NOINTERFACE";
    case E_FAIL:
      return "E_FAIL";
    case E_UNEXPECTED:
      return "E_UNEXPECTED";
    default:
      return "another code";
  }
}

const char* Held(QORBaseUnknown* pointer) { return pointer ? "held" : "empty"; }

// Prints what the module found for `feature`; true when it is what the
// drawing holds: `layout` (null for none), found and loaded as given.
bool ShowDrawingLayout(const char* what, QORBaseUnknown* feature, QORIContainer* layout,
                       HRESULT loaded) {
  const QORDrawingLayout drawing = QORFindDrawingLayout(feature);
  const QORBaseUnknown* const found = drawing.layout;
  const char* const which = !found            ? "none"
                            : found == layout ? "the drawing's 2D-layout container"
                                              : "another container";
  std::printf("%s: found %s, %s; loaded %s\n", what, ResultName(drawing.found), which,
              ResultName(drawing.loaded));
  const HRESULT expectedFound = layout ? S_OK : S_FALSE;
  return drawing.found == expectedFound && found == layout && drawing.loaded == loaded;
}

// The drawing of the application in miniature, in three states.
bool ShowDrawingLayouts() {
  QORDocument document;
  const QORLayoutScene drawing = QORBuildLayoutScene(document);
  bool asExpected =
      ShowDrawingLayout("feature in the part container", drawing.feature, drawing.layout, S_OK);
  // Brenmod reports a feature outside a part container, and answers all the same.
  QORModelFeature* sketched =
      document.NewFeature(document.NewMember(*drawing.compound, "QORSketchCont"));
  asExpected &= ShowDrawingLayout("feature in a sketch container", sketched, drawing.layout, S_OK);
  drawing.layout->SetLoadState(S_FALSE);
  asExpected &=
      ShowDrawingLayout("layout container unloaded", drawing.feature, drawing.layout, S_FALSE);
  QORModelContainer* bare = document.NewContainer("QORCompoundCont");
  QORModelFeature* alone = document.NewFeature(document.NewMember(*bare, "QORPrtCont"));
  asExpected &= ShowDrawingLayout("drawing without layout container", alone, nullptr, E_FAIL);

  const std::vector<ULONG> counts = document.RefCounts();
  const bool balanced =
      std::all_of(counts.begin(), counts.end(), [](ULONG count) { return count == 1; });
  std::printf("references left on the drawing: %s\n", balanced ? "the document's only" : "more");
  return asExpected && balanced;
}

}  // namespace

int main() {
  // The modules linked to this program are loaded with it; as in the
  // application, the platform then runs their registration.
  QORModuleLoader::RunRegistrations();
  const bool bound =
      QORFillDictionary::Lookup(QORIDrwPrintable::ClassId()) == QORIDrwPrintable::MetaObject();
  std::printf("%s bound in the dictionary: %s\n", QORIDrwPrintable::ClassName(),
              bound ? "yes" : "no");
  const QORMetaClass* sheetClass = QORFillDictionary::Lookup(CLSID_QOROtherDrawingSheet);
  std::printf(
      "QOROtherDrawingSheet bound in the dictionary: %s\n",
      sheetClass && std::string(sheetClass->GetName()) == "QOROtherDrawingSheet" ? "yes" : "no");

  QORBaseUnknown* sheet = QORCreateDrawingSheet("Front view");
  QORBaseUnknown* printer = new QORBaseUnknown;
  HRESULT printed = E_FAIL;
  {
    const QORIDrwPrintable_var printable(sheet);
    const QORISpecMemento_var memento(sheet);
    std::printf("QORIDrwPrintable_var: %s\n", Held(printable));
    std::printf("QORISpecMemento_var: %s\n", Held(memento));
    if (static_cast<QORIDrwPrintable*>(printable)) printed = printable->Print(printer);
    std::printf("Print: %s\n", ResultName(printed));
  }
  const HRESULT again = QORPrintIfPrintable(sheet, printer);
  std::printf("QORPrintIfPrintable(sheet): %s\n", ResultName(again));
  const HRESULT refused = QORPrintIfPrintable(printer, printer);
  std::printf("QORPrintIfPrintable(printer): %s\n", ResultName(refused));
  const int times = QORTimesPrinted(sheet);
  std::printf("times printed: %d\n", times);
  const unsigned long references = sheet->GetRefCount();
  std::printf("references left on the sheet: %lu\n", references);

  sheet->Release();
  printer->Release();
  const bool layoutsAsExpected = ShowDrawingLayouts();
  const bool asExpected = bound && printed == S_OK && again == S_OK && refused == E_NOINTERFACE &&
                          times == 2 && references == 1 && layoutsAsExpected;
  return asExpected ? 0 : 1;
}
