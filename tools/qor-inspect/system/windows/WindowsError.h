#ifndef WindowsError_h
#define WindowsError_h

// The text of a Windows error code, as the tool's messages quote it.

#include <string>

// "The system cannot find the file specified." for 2; the code alone when
// the system has no text for it.
std::string WindowsErrorText(unsigned long code);

#endif
