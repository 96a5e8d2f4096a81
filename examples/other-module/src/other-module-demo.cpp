// Uses the other module as the application's code would: casts a handle to
// Brenmod's interface on the module's component and prints through it.

#include "QORDictionary.h"
#include "QORIDrwPrintable.h"
#include "QORISpecMemento.h"
#include "QORModuleLoader.h"
#include "QOROtherModule.h"

#include <cstdio>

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
    default:
      return "another code";
  }
}

const char* Held(QORBaseUnknown* pointer) { return pointer ? "held" : "empty"; }

}  // namespace

int main() {
  // The modules linked to this program are loaded with it; as in the
  // application, the platform then runs their registration.
  QORModuleLoader::RunRegistrations();
  const bool bound =
      QORFillDictionary::Lookup(QORIDrwPrintable::ClassId()) == QORIDrwPrintable::MetaObject();
  std::printf("%s bound in the dictionary: %s\n", QORIDrwPrintable::ClassName(),
              bound ? "yes" : "no");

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
  const bool asExpected = bound && printed == S_OK && again == S_OK && refused == E_NOINTERFACE &&
                          times == 2 && references == 1;
  return asExpected ? 0 : 1;
}
