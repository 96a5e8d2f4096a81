#ifndef QOREnvironment_h
#define QOREnvironment_h

#include "QORPlatformExport.h"

// The value of the process environment variable `name`, or null when it is
// not set. An empty value is set. The text stays the platform's and is valid
// until the environment changes.
QOR_PLATFORM_API const char* QORGetEnv(const char* name);

// Appends `message` as given to the abnormal-end log and returns. The log is
// the file named by the environment variable "QOR_ABEND_LOG" when the call is
// made, or standard error when that is unset or empty. Failures to write are
// ignored; a null message writes nothing.
QOR_PLATFORM_API void QORSysLogAbend(const char* message);

#endif
