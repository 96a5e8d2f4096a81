#include "QOROtherModule.h"

#include "QOR2DLLoadServices.h"
#include "QORDictionary.h"
#include "QORIDrwPrintable.h"
#include "QORMetaClass.h"
#include "QOROMModuleDefinition.h"

#include <cstdio>
#include <string>

GUID CLSID_QOROtherDrawingSheet = {
    0x6E1D2C3B, 0x4A59, 0x4F68, {0x97, 0x86, 0x75, 0x64, 0x53, 0x42, 0x31, 0x20}};

QOR_DECLARE_MODULE(OtherModule);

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

QORDrawingLayout QORFindDrawingLayout(QORBaseUnknown* feature) {
  QORDrawingLayout drawing{E_FAIL, {}, E_FAIL};
  QORIContainer* found = nullptr;
  drawing.found = QOR2DLLoadServices::Get2DLContFromApplicativeContext(feature, &found);
  // The handle takes a reference of its own; the one that came with the
  // pointer is given back, also if the cast raises.
  try {
    drawing.layout = found;
  } catch (...) {
    if (found) found->Release();
    throw;
  }
  if (found) found->Release();
  drawing.loaded = QOR2DLLoadServices::Is2DLContLoaded(feature);
  return drawing;
}

namespace {

// The module's one registration function: it binds the class that the
// module defines, the drawing sheet, and no interface, since it defines
// none (QORIDrwPrintable is Brenmod's, which registers it). The metaclass is
// made once, whichever thread the platform registers from, and entered in
// the dictionary under its name, so that a lookup by name finds it as one
// by identifier does.
QOROMModule* RegisterDrawingSheet() {
  static QORMetaClass* const metaClass = [] {
    auto* created =
        new QORMetaClass(&CLSID_QOROtherDrawingSheet, "QOROtherDrawingSheet",
                         QORBaseUnknown::MetaObject(), nullptr, QORTypeOfClassImplementation);
    created->SetFWname("OtherFrame");
    AddDictionary(&CLSID_QOROtherDrawingSheet, &CLSID_QORMetaClass, "QOROtherDrawingSheet",
                  "MetaObject", nullptr, created, nullptr, nullptr, 1, 0, 2, nullptr);
    return created;
  }();
  QORFillDictionary::Register(CLSID_QOROtherDrawingSheet, metaClass);
  return OtherModuleModuleObject();
}

}  // namespace

// The registration table over that function, the module object and the
// marker that tells the platform's tools that this library is a module.
QOR_DEFINE_MODULE(OtherModule, RegisterDrawingSheet);
