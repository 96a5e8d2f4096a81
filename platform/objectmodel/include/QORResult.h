#ifndef QORResult_h
#define QORResult_h

// Result codes follow the HRESULT convention: negative means failure.

#if defined(_WIN32)

// On Windows the type and the codes are the system's own.
#include <windows.h>

#else

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

inline constexpr bool SUCCEEDED(HRESULT code) { return code >= 0; }
inline constexpr bool FAILED(HRESULT code) { return code < 0; }

#endif

#endif
