#ifndef DemoReport_h
#define DemoReport_h

// What a run of the layout services demo (--demo) produces: the sample
// documents, the calls made on each and all that came of every call.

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

// The code in hexadecimal, as the platform's documents write it: "0x80004005".
std::string ResultCode(HRESULT code);

// "S_OK", "S_FALSE", "E_FAIL", "E_UNEXPECTED", or else ResultCode(code).
std::string ResultName(HRESULT code);

// The call as source text: "Get2DLAppliContFromCompound(compound, &out)".
std::string CallText(const DemoCall& call);

#endif
