#ifndef QORPlatformExport_h
#define QORPlatformExport_h

// Marks what the platform library exports; everything else stays hidden.
#if defined(_WIN32)
#if defined(QOR_PLATFORM_BUILDING)
#define QOR_PLATFORM_API __declspec(dllexport)
#else
#define QOR_PLATFORM_API __declspec(dllimport)
#endif
#else
#define QOR_PLATFORM_API __attribute__((visibility("default")))
#endif

#endif
