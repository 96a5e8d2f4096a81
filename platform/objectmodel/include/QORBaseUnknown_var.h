#ifndef QORBaseUnknown_var_h
#define QORBaseUnknown_var_h

#include "QORBaseUnknown.h"
#include "QORPlatformExport.h"

#include <stdexcept>

// Raised when an empty handle is dereferenced.
class QOR_PLATFORM_API QORNullHandleError : public std::logic_error {
public:
  QORNullHandleError();
};

// Holds one interface pointer and one reference on it. The reference is
// given back when the handle is assigned anew and when it is destroyed.
class QOR_PLATFORM_API QORBaseUnknown_var {
public:
  QORBaseUnknown_var() noexcept = default;
  // Takes a reference of its own on `object` (null gives an empty handle).
  QORBaseUnknown_var(QORBaseUnknown* object);
  QORBaseUnknown_var(const QORBaseUnknown_var& other);
  QORBaseUnknown_var(QORBaseUnknown_var&& other) noexcept;
  QORBaseUnknown_var& operator=(QORBaseUnknown* object);
  QORBaseUnknown_var& operator=(const QORBaseUnknown_var& other);
  QORBaseUnknown_var& operator=(QORBaseUnknown_var&& other) noexcept;
  ~QORBaseUnknown_var();

  // The held pointer; raises QORNullHandleError when the handle is empty.
  QORBaseUnknown* operator->() const {
    if (!pointer_) ThrowErrorNullVar();
    return pointer_;
  }
  operator QORBaseUnknown*() const noexcept { return pointer_; }

  // True when both are null, or both belong to one component.
  static int equal_to(const QORBaseUnknown* left, const QORBaseUnknown* right);
  // Raises QORNullHandleError; never returns.
  [[noreturn]] static void ThrowErrorNullVar();

protected:
  // Holds `object`'s interface `iid`, or nothing when `object` is null or
  // does not answer it; either way the previous pointer is released. It is
  // released only after the query, so a query that raises leaves the handle
  // as it was.
  void CastTo(IUnknown* object, const GUID& iid);

  QORBaseUnknown* pointer_ = nullptr;
};

// Declares the handle class `Interface_var`. Its only out-of-line member, the
// private __CastTo, is defined by the library that owns the interface with
// QOR_DEFINE_HANDLE_CAST and exported with `ExportMacro`.
#define QOR_DECLARE_HANDLE(Interface, ExportMacro)                                     \
  class Interface##_var : public QORBaseUnknown_var {                                  \
  public:                                                                              \
    Interface##_var() noexcept = default;                                              \
    Interface##_var(IUnknown* object) { __CastTo(object); }                            \
    Interface##_var(const QORBaseUnknown_var& other) : QORBaseUnknown_var() {          \
      __CastTo(static_cast<QORBaseUnknown*>(other));                                   \
    }                                                                                  \
    Interface##_var(const Interface##_var& other) = default;                           \
    Interface##_var(Interface##_var&& other) noexcept = default;                       \
    Interface##_var& operator=(IUnknown* object) {                                     \
      __CastTo(object);                                                                \
      return *this;                                                                    \
    }                                                                                  \
    Interface##_var& operator=(const QORBaseUnknown_var& other) {                      \
      __CastTo(static_cast<QORBaseUnknown*>(other));                                   \
      return *this;                                                                    \
    }                                                                                  \
    Interface##_var& operator=(const Interface##_var& other) = default;                \
    Interface##_var& operator=(Interface##_var&& other) noexcept = default;            \
    ~Interface##_var() = default;                                                      \
    Interface* operator->() const {                                                    \
      return static_cast<Interface*>(QORBaseUnknown_var::operator->());                \
    }                                                                                  \
    operator Interface*() const noexcept { return static_cast<Interface*>(pointer_); } \
                                                                                       \
  private:                                                                             \
    ExportMacro void __CastTo(IUnknown* object);                                       \
  }

#define QOR_DEFINE_HANDLE_CAST(Interface) \
  void Interface##_var::__CastTo(IUnknown* object) { CastTo(object, IID_##Interface); }

#endif
