#ifndef IUnknown_h
#define IUnknown_h

#include "GUID.h"
#include "QORResult.h"

// The seven operations of the standard dispatch layout head every vtable of
// the platform. The platform does not implement late-bound dispatch.

#if defined(_WIN32)

// On Windows the interfaces and their types are the system's own.
#include <oaidl.h>
#include <unknwn.h>

#else

#include <cstdint>

// Only the types that the signatures need are declared here.
using ULONG = std::uint32_t;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using WORD = std::uint16_t;
using OLECHAR = char16_t;
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;

// Destructors are protected and not virtual: they would take vtable slots
// that the layout does not have. Objects are destroyed through Release.
class IUnknown {
public:
  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  IUnknown() = default;
  IUnknown(const IUnknown&) = default;
  IUnknown& operator=(const IUnknown&) = default;
  ~IUnknown() = default;
};

class IDispatch : public IUnknown {
public:
  virtual HRESULT GetTypeInfoCount(unsigned int* count) = 0;
  virtual HRESULT GetTypeInfo(unsigned int index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(const GUID& iid, OLECHAR** names, unsigned int count, LCID locale,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, const GUID& iid, LCID locale, WORD flags,
                         DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                         unsigned int* argumentError) = 0;

protected:
  IDispatch() = default;
  IDispatch(const IDispatch&) = default;
  IDispatch& operator=(const IDispatch&) = default;
  ~IDispatch() = default;
};

#endif

#endif
