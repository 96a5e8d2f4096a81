#include "QORNotemod.h"

#include "QORIDrwPrintable.h"
#include "QORINoteAnchor.h"
#include "QORINoteText.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// A note: it answers QORINoteText itself, and QORINoteAnchor and Brenmod's
// QORIDrwPrintable through extensions of its own, which the platform
// deletes with it.
class Note final : public QORINoteText {
public:
  Note(const char* text, double x, double y) : text_(text ? text : ""), x_(x), y_(y) {
    AnswerInterface(IID_QORINoteText, this);
    Extend(IID_QORINoteAnchor, std::make_unique<Anchor>(*this));
    Extend(IID_QORIDrwPrintable, std::make_unique<Printing>(*this));
  }

  HRESULT GetText(const char** text) override {
    if (!text) return E_FAIL;
    *text = text_.c_str();
    return S_OK;
  }

  HRESULT SetText(const char* text) override {
    if (!text) return E_FAIL;
    text_ = text;
    return S_OK;
  }

private:
  class Anchor final : public QORINoteAnchor {
  public:
    explicit Anchor(const Note& note) : note_(note) {}
    HRESULT GetAnchor(double* x, double* y) override {
      if (!x || !y) return E_FAIL;
      *x = note_.x_;
      *y = note_.y_;
      return S_OK;
    }

  private:
    const Note& note_;
  };

  class Printing final : public QORIDrwPrintable {
  public:
    explicit Printing(const Note& note) : note_(note) {}
    HRESULT Print(QORBaseUnknown* printer) override {
      if (!printer) return E_FAIL;
      std::printf("note \"%s\" at (%g, %g) on a %s\n", note_.text_.c_str(), note_.x_, note_.y_,
                  printer->IsA());
      return S_OK;
    }

  private:
    const Note& note_;
  };

  // The platform adopts the extension once it answers for it; until then,
  // a failure gives it back here.
  void Extend(const GUID& iid, std::unique_ptr<QORBaseUnknown> extension) {
    AddExtension(iid, extension.get());
    extension.release();
  }

  std::string text_;
  double x_;
  double y_;
};

}  // namespace

QORBaseUnknown* QORCreateNote(const char* text, double x, double y) { return new Note(text, x, y); }

const char* QORTextOfNote(QORBaseUnknown* object) {
  // The module's own handle: a reference of its own, or empty.
  QORINoteText_var note(object);
  const char* text = nullptr;
  if (static_cast<QORINoteText*>(note) == nullptr || note->GetText(&text) != S_OK) return nullptr;
  return text;
}

std::size_t QORPrintEach(QORBaseUnknown* const objects[], std::size_t count,
                         QORBaseUnknown* printer) {
  std::size_t printed = 0;
  for (std::size_t at = 0; at < count; ++at) {
    // Brenmod's handle: it holds the interface with a reference of its own,
    // or nothing when the object does not answer it, and gives the
    // reference back when it goes, also if Print raises.
    QORIDrwPrintable_var printable(objects[at]);
    if (static_cast<QORIDrwPrintable*>(printable) && printable->Print(printer) == S_OK) ++printed;
  }
  return printed;
}
