#include "QOROtherModule.h"

#include "QORIDrwPrintable.h"

#include <cstdio>
#include <string>

namespace {

class DrawingSheet : public QORIDrwPrintable {
public:
  explicit DrawingSheet(const char* title) : title_(title ? title : "") {
    AnswerInterface(IID_QORIDrwPrintable, this);
  }

  HRESULT Print(QORBaseUnknown* printer) override {
    if (!printer) return E_FAIL;
    std::printf("printing \"%s\" on a %s\n", title_.c_str(), printer->IsA());
    ++timesPrinted_;
    return S_OK;
  }

  int TimesPrinted() const { return timesPrinted_; }

private:
  std::string title_;
  int timesPrinted_ = 0;
};

}  // namespace

QORBaseUnknown* QORCreateDrawingSheet(const char* title) { return new DrawingSheet(title); }

HRESULT QORPrintIfPrintable(QORBaseUnknown* object, QORBaseUnknown* printer) {
  // The handle holds a reference of its own, given back when it goes.
  QORIDrwPrintable_var printable(object);
  if (static_cast<QORIDrwPrintable*>(printable) == nullptr) return E_NOINTERFACE;
  return printable->Print(printer);
}

int QORTimesPrinted(const QORBaseUnknown* object) {
  const auto* sheet = object ? dynamic_cast<const DrawingSheet*>(object->GetImpl()) : nullptr;
  return sheet ? sheet->TimesPrinted() : -1;
}

// Tells the platform's tools that this library is one of its modules.
extern "C" OTHER_MODULE_API int ORVANTEC_VORTA_INTERNAL_OtherModule() { return 1; }
