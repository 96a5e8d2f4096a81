#ifndef File_h
#define File_h

// Reading a module's file: system/posix/File.cpp and system/windows/File.cpp
// hold the two implementations; the build picks the system's.

#include <string>

// The content of the file `path`, which must be a regular file (a FIFO or
// a device would block or never end). Raises SystemError: NotFound when
// there is no such file, Refused when it cannot be read or is no regular
// file.
std::string ReadModuleFile(const std::string& path);

#endif
