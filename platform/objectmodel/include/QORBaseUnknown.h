#ifndef QORBaseUnknown_h
#define QORBaseUnknown_h

#include "IUnknown.h"
#include "QORPlatformExport.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class QORMetaClass;
class QORSysChangeComponentStateContext;

// Identifier that every object of the platform answers with itself.
extern QOR_PLATFORM_API GUID IID_QORBaseUnknown;
#if !defined(_WIN32)
// On Windows this is the system's own, from its uuid library.
extern QOR_PLATFORM_API GUID IID_IUnknown;
#endif

// Base of every component and interface of the platform.
//
// An object starts with one reference, its creator's; the last Release
// deletes it. An object is either an implementation, which owns the reference
// count and the table of interfaces it answers, or an extension bound to an
// implementation: an extension presents one more interface of the same
// component and forwards reference counting and interface queries to its
// implementation, which deletes it.
//
// The sixteen virtual operations below are the fixed head of every vtable:
// the seven of the dispatch layout, then the platform's nine.
class QOR_PLATFORM_API QORBaseUnknown : public IDispatch {
public:
  enum ComponentState { Created, Loaded, Modified, Removed };

  QORBaseUnknown();
  // A copy is a new component: one reference, no interfaces of the source's.
  QORBaseUnknown(const QORBaseUnknown& other);
  // Identity, count and interfaces are never assigned.
  QORBaseUnknown& operator=(const QORBaseUnknown& other);

  // Gives `*object` the interface `iid` with one reference, or null and
  // E_NOINTERFACE when the component does not answer it.
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override;
  // Deletes the implementation, and with it its extensions, at count zero.
  ULONG Release() override;
  // Late-bound dispatch is not offered: these give E_NOTIMPL.
  HRESULT GetTypeInfoCount(unsigned int* count) override;
  HRESULT GetTypeInfo(unsigned int index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(const GUID& iid, OLECHAR** names, unsigned int count, LCID locale,
                        DISPID* ids) override;
  HRESULT Invoke(DISPID member, const GUID& iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                 VARIANT* result, EXCEPINFO* exception, unsigned int* argumentError) override;

  // Looks the interface up by its registered name; the result carries one
  // reference, or is null.
  virtual QORBaseUnknown* QueryInterface(const char* interfaceName) const;
  virtual ~QORBaseUnknown();
  // The object's class; no reference is taken. Implementations override it.
  virtual QORMetaClass* GetMetaObject() const;
  // Name of the object's class.
  virtual const char* IsA() const;
  // Non-zero when the object's class is `className` or derives from it.
  virtual int IsAKindOf(const char* className) const;
  // The implementation object (never null, no reference taken).
  virtual QORBaseUnknown* GetImpl(int flag = 0) const;
  virtual int IsNull() const;
  // Non-zero when both objects belong to the same component.
  virtual int IsEqual(const QORBaseUnknown* other) const;
  virtual HRESULT ChangeComponentState(ComponentState from, ComponentState to,
                                       const QORSysChangeComponentStateContext* context);

  // Metaclass of QORBaseUnknown itself, created on first use; no reference.
  static QORMetaClass* MetaObject();
  // Components are allocated and freed by the platform's own functions.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);

  // The component's current reference count, for diagnostics.
  ULONG GetRefCount() const;

protected:
  // Makes the component answer `iid` with `answer`: the implementation itself
  // or one of its extensions. Call while the component is being built.
  void AnswerInterface(const GUID& iid, QORBaseUnknown* answer);
  // Adopts `extension` (created with new) as an extension of this
  // implementation answering `iid`; it is deleted with the implementation.
  void AddExtension(const GUID& iid, QORBaseUnknown* extension);

private:
  struct Answer {
    GUID iid;
    QORBaseUnknown* object;
    bool owned;  // an extension, deleted with the component
    bool live;   // false once a later answer for `iid` replaced it
  };

  void AddAnswer(const Answer& answer);
  QORBaseUnknown* FindAnswer(const GUID& iid) const;

  // What a query of the component's first answer (usually its main
  // interface) and its reference counting read fits 56 bytes, which leaves
  // the first field of a derived component (its class, say) within 64: the
  // first answer lives here, packed; any further ones live apart.
  std::atomic<ULONG> refCount_{1};
  bool hasFirst_ = false;
  bool firstOwned_ = false;
  bool firstLive_ = false;
  QORBaseUnknown* implementation_ = nullptr;  // set on extensions only
  GUID firstIid_ = {};
  QORBaseUnknown* firstObject_ = nullptr;
  std::unique_ptr<std::vector<Answer>> moreAnswers_;
};

#endif
