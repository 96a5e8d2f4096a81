#ifndef LayoutServicesDemo_h
#define LayoutServicesDemo_h

// The layout services demo: the one part of the tool that calls a module's
// own code beyond its registration. Only the command line depends on it.

#include "DemoReport.h"

#include <string>

// Loads `file` through the platform (see LoadModule), finds the three
// layout services among its own exports, and runs them on a fixed set of
// sample documents built with the platform's document model. Every call's
// writes to file descriptor 1 are captured, so that they land in the
// report rather than in the tool's output. Raises InspectFailure as
// LoadModule does, and NoLayoutServices when the module does not export all
// three services.
DemoReport RunLayoutServicesDemo(const std::string& file);

#endif
