#ifndef LayoutServicesDemo_h
#define LayoutServicesDemo_h

#include "ModuleInspection.h"
#include "QORResult.h"

#include <optional>
#include <string>
#include <vector>

// What the out-parameter of a call held afterwards.
struct DemoOut {
  enum class State {
    Unchanged,  // the value the tool put there before the call
    Null,
    Container,  // a container: `container` names it
  };
  State state = State::Unchanged;
  // The scene's name for the container that came back, or "(not in the
  // scene)" for an object that the tool did not build.
  std::string container;
};

// A component whose reference count differs after the call from before it,
// once the tool has given back the reference that an out-parameter carried.
struct ReferenceChange {
  std::string component;
  unsigned long before = 0;
  unsigned long after = 0;
};

// An exception that left a service.
struct DemoException {
  std::string type;  // "QORNullHandleError", "std::exception" or "unknown"
  std::string what;
};

// One call of a layout service and all that came of it.
struct DemoCall {
  std::string service;   // "Get2DLAppliContFromCompound", ...
  std::string argument;  // the scene's name for it, or "nullptr"
  // "&out" or "nullptr" for the services that take an out-parameter; empty
  // for Is2DLContLoaded, which takes none.
  std::optional<std::string> outArgument;
  std::optional<HRESULT> result;            // empty when the call raised
  std::optional<DemoOut> out;               // empty when no out-parameter was passed
  std::optional<DemoException> raised;      // empty when the call returned
  std::vector<std::string> report;          // lines written to standard output, newlines cut
  std::vector<ReferenceChange> unbalanced;  // empty when every reference was given back
};

// One sample document and the calls made on it, in order.
struct DemoScene {
  std::string name;
  std::string description;
  std::vector<DemoCall> calls;
};

struct DemoReport {
  std::string module;  // the module's name, from its file name
  std::string file;    // absolute path of the file loaded
  ModuleOutput output;
  std::vector<DemoScene> scenes;
  bool checked = false;  // --check: the text shows the demo's soundness
};

// Loads `file` through the platform (see LoadModule), finds the three
// layout services among its own exports, and runs them on a fixed set of
// sample documents built with the platform's document model. Every call's
// writes to file descriptor 1 are captured, so that they land in the
// report rather than in the tool's output. Raises InspectFailure as
// LoadModule does, and NoLayoutServices when the module does not export all
// three services.
DemoReport RunLayoutServicesDemo(const std::string& file);

// The code in hexadecimal, as the platform's documents write it: "0x80004005".
std::string ResultCode(HRESULT code);

// "S_OK", "S_FALSE", "E_FAIL", "E_UNEXPECTED", or else ResultCode(code).
std::string ResultName(HRESULT code);

// The call as source text: "Get2DLAppliContFromCompound(compound, &out)".
std::string CallText(const DemoCall& call);

#endif
