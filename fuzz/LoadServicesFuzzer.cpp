// Fuzzes the layout container services over documents decoded from the
// input (see DecodePlan): each call is checked against the reference model
// for its result, report lines, out-parameter and platform calls, and every
// component's reference count must come back. An injected fault that
// raises must reach the caller exactly when its call is made, with nothing
// written and nothing held.

#include "LoadServicesCases.h"
#include "LoadServicesModel.h"
#include "LoadServicesPlan.h"
#include "QORBaseUnknown_var.h"
#include "QORDocument.h"
#include "QORImplementationClass.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What one call of a service did. At most one of the three flags ends up true; all three stay
// false when an InjectedFault of an operation other than the planned one was caught. An exception
// of another type is not caught and ends the run.
struct Observed {
  bool returned = false;
  // Meaningful only when `returned` is set; a call that raises leaves it at 0.
  HRESULT result = 0;
  bool nullHandleError = false;
  bool injected = false;  // an InjectedFault of the planned operation reached the caller
  std::string printed;
  QORIContainer* out = nullptr;
};

// Uses the same wording as ObservedOutText, so the two sides of a failure report compare directly:
// component 2 reads "#2" in both.
std::string ExpectedOutText(const Expectation& expected) {
  switch (expected.out) {
    case Out::Untouched:
      return "untouched";
    case Out::Null:
      return "null";
    case Out::Expected:
      return "#" + std::to_string(expected.outComponent);
  }
  return "?";
}

// The pointer is only compared, never called through, so a wrong one can still be reported.
std::string ObservedOutText(QORIContainer* out, const std::vector<QORBaseUnknown*>& components) {
  if (out == QORUnsetContainer()) return "untouched";
  if (!out) return "null";
  for (std::size_t i = 0; i < components.size(); ++i)
    if (components[i] == static_cast<QORBaseUnknown*>(out)) return "#" + std::to_string(i);
  return "a pointer to no component";
}

// Keeps references to the locals of one fuzz input, so it must not outlive them.
class Checker {
public:
  Checker(const Plan& plan, const Expectation& expected, const Observed& observed,
          const std::vector<QORBaseUnknown*>& components)
      : plan_(plan), expected_(expected), observed_(observed), components_(components) {}

  // The caller builds the text of `rule` even when the rule holds, so a costly text belongs behind
  // a test of its own, as for the platform calls.
  void Require(bool holds, const std::string& rule) const {
    if (holds) return;
    // The temporary strings behind the c_str() calls live until this whole call ends, so they need
    // no names.
    std::fprintf(stderr,
                 "load services break the rule: %s\nplan:\n%s"
                 "expected: %s result %#x, out-parameter %s, reports:\n%s"
                 "observed: %s result %#x, out-parameter %s, reports:\n%s",
                 rule.c_str(), Describe(plan_).c_str(),
                 expected_.nullHandleError ? "null-handle error," : "returns,",
                 static_cast<unsigned>(expected_.result), ExpectedOutText(expected_).c_str(),
                 expected_.reports.c_str(),
                 observed_.injected          ? "injected fault,"
                 : observed_.nullHandleError ? "null-handle error,"
                                             : "returns,",
                 static_cast<unsigned>(observed_.result),
                 ObservedOutText(observed_.out, components_).c_str(), observed_.printed.c_str());
    // Ends the process, so code after a Require may rely on its condition, such as the Release of
    // the container handed out.
    __builtin_trap();
  }

private:
  const Plan& plan_;
  const Expectation& expected_;
  const Observed& observed_;
  const std::vector<QORBaseUnknown*>& components_;
};

// The whole lines that `printed` holds are the first lines of `expected`.
bool IsLinePrefix(const std::string& printed, const std::string& expected) {
  // With "a\nb\n" expected, "" and "a\n" pass; "a\nb" fails for its unfinished line, "b\n" for its
  // order, and anything longer than the expected text fails too.
  return expected.compare(0, printed.size(), printed) == 0 &&
         (printed.empty() || printed.back() == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Lines to standard output only; the report fuzzer covers the log.
  unsetenv("QORDevelopmentStage");
  // The classes exist from the start, so the first input finds the same
  // dictionary as every later one.
  for (const char* name : {"QORCompoundCont", "QORPrtCont", "QOR2DLCont", "QORSketchCont"})
    QORImplementationClass(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Plan plan = DecodePlan(data, size);
  // Worked out from the plan alone, before the document exists, so nothing the service does can
  // colour it.
  const Expectation expected = ExpectedOutcome(plan);
  QORDocument document;
  // The index into this list is the component's number throughout: in the plan's argument,
  // `before` and the expected out-parameter.
  const std::vector<QORBaseUnknown*> components = document.Build(plan.document);
  const std::vector<ULONG> before = document.RefCounts();
  QORBaseUnknown* const argument = plan.argument == kNone ? nullptr : components[plan.argument];

  const PlannedFault& fault = plan.fault;
  // Read after the document is built, so calls made while building are not counted as the
  // service's. The fault is armed after that too, and cannot strike the building.
  const long callsBefore = QORTesting::CallCount(fault.operation);
  if (fault.armed) QORTesting::InjectFault(fault.operation, fault.nth, fault.kind);
  Observed observed;
  // A marker distinct from null, which tells a parameter never written from one set to null.
  observed.out = QORUnsetContainer();
  QORStandardOutputCapture capture;
  QORTesting::CallRecording recording;
  try {
    observed.result = CallService(plan.call, argument, &observed.out);
    // Reached only if the call did not raise.
    observed.returned = true;
  } catch (const QORTesting::InjectedFault& injected) {
    observed.injected = injected.operation() == fault.operation;
  } catch (const QORNullHandleError&) {
    observed.nullHandleError = true;
  }
  const std::vector<QORTesting::Call> made = recording.Stop();
  observed.printed = capture.Stop();
  // A planned fault that the call never reached would otherwise still be armed for the checks
  // below, which call the components again.
  QORTesting::ClearFaults();
  const long calls = QORTesting::CallCount(fault.operation) - callsBefore;
  // Named after the count: naming asks the components for their extensions.
  const std::vector<std::string> heard = ServiceCallLines(components, made);

  const Checker check(plan, expected, observed, components);
  check.Require(observed.returned || observed.nullHandleError || observed.injected,
                "only the planned fault raises");
  if (fault.armed && fault.kind == QORTesting::FaultKind::Raise) {
    check.Require(calls <= fault.nth, "no call of the operation after the fault");
    // With nth = 3, two calls must end without the fault and three must end with it; a fourth has
    // already failed the rule above.
    check.Require(observed.injected == (calls == fault.nth),
                  "the fault raises when its call is made");
  }

  // The model works out the steps of the faults it knows: none, or a cast
  // that comes back empty.
  const bool stepsKnown =
      !fault.armed || (fault.operation == QORTesting::Operation::QueryInterface &&
                       fault.kind == QORTesting::FaultKind::Fail);
  // Other faults change the steps in ways that the model does not work out, so their calls are not
  // compared, even if the fault was never reached.
  if (stepsKnown && heard != expected.calls) {
    std::string steps = "the platform calls of the model's steps, in order; made:\n";
    for (const std::string& line : heard) steps += "  " + line + "\n";
    steps += "worked out:\n";
    for (const std::string& line : expected.calls) steps += "  " + line + "\n";
    check.Require(false, steps);
  }

  bool handedOut = false;
  if (observed.injected) {
    check.Require(observed.out == QORUnsetContainer(), "an exception writes no out-parameter");
    check.Require(IsLinePrefix(observed.printed, expected.reports),
                  "before an exception, the reports so far");
  } else {
    check.Require(observed.nullHandleError == expected.nullHandleError,
                  "the null-handle error exactly where a missing handle is reached");
    check.Require(observed.printed == expected.reports, "the expected report lines");
    if (observed.returned) check.Require(observed.result == expected.result, "the expected result");
    // A null-handle error ends the call before anything is handed out, whatever the model's
    // out-parameter says.
    const Out out = observed.returned ? expected.out : Out::Untouched;
    switch (out) {
      case Out::Untouched:
        check.Require(observed.out == QORUnsetContainer(), "out-parameter untouched");
        break;
      case Out::Null:
        check.Require(observed.out == nullptr, "out-parameter set to null");
        break;
      case Out::Expected:
        check.Require(
            static_cast<QORBaseUnknown*>(observed.out) == components[expected.outComponent],
            "out-parameter holds the expected container");
        handedOut = true;
        break;
    }
  }

  for (std::size_t i = 0; i < components.size(); ++i) {
    // `handedOut` comes first because the component number counts only when a container was
    // expected and received.
    const bool caller = handedOut && static_cast<int>(i) == expected.outComponent;
    // A container at count 1 before the call must stand at 2 if handed out; every other component
    // must be back at its old count.
    const ULONG wanted = before[i] + (caller ? 1 : 0);
    check.Require(components[i]->GetRefCount() == wanted,
                  "every reference given back but the caller's: #" + std::to_string(i) + " holds " +
                      std::to_string(components[i]->GetRefCount()) + ", not " +
                      std::to_string(wanted));
  }
  // Gives back the caller's reference only after the counts were compared, and while the document
  // still exists.
  if (handedOut) observed.out->Release();
  check.Require(QORTesting::GuardIsFree(), "om_guard free after the call");
  return 0;
}
