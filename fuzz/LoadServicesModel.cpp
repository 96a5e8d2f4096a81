#include "LoadServicesModel.h"

#include "LoadServicesReports.h"

namespace {

using Kind = QORDocumentDescription::Component::Kind;

class ReferenceModel {
public:
  explicit ReferenceModel(const Plan& plan) : plan_(plan) {
    const PlannedFault& fault = plan.fault;
    if (fault.armed && fault.operation == QORTesting::Operation::QueryInterface &&
        fault.kind == QORTesting::FaultKind::Fail)
      failingCast_ = fault.nth;
  }

  Expectation Run() {
    Expectation expectation;
    const int argument = plan_.argument;
    const bool withOut = plan_.call.passOut;
    switch (plan_.call.service) {
      case QORLayoutService::CompoundLookup: {
        // The harness passes what is not a container as a null QORIContainer.
        const int compound = Is(argument, Kind::Container) ? argument : kNone;
        Compound(compound, withOut, expectation);
        break;
      }
      case QORLayoutService::ContextLookup:
        Context(argument, withOut, expectation);
        break;
      case QORLayoutService::LoadState:
        LoadState(argument, expectation);
        break;
    }
    return expectation;
  }

private:
  const QORDocumentDescription::Component& At(int index) const { return plan_.document[index]; }
  bool Is(int index, Kind kind) const { return index != kNone && At(index).kind == kind; }
  bool OfClass(int index, const char* className) const { return At(index).className == className; }

  bool Answers(int container, unsigned which) const { return (At(container).answers & which) != 0; }

  // One interface cast of the component `index`: a QueryInterface unless the
  // pointer is null. True when it gives the interface.
  bool Cast(int index, bool answers) {
    if (index == kNone) return false;
    return ++casts_ != failingCast_ && answers;
  }

  static void Fails(Expectation& expectation, HRESULT result, const char* report = nullptr) {
    expectation.result = result;
    if (report) expectation.reports += report;
  }

  static void RaisesNullHandleError(Expectation& expectation) {
    expectation.nullHandleError = true;
  }

  // Takes the reports and the null-handle error of a lookup that `outer`
  // runs; false when that lookup raised.
  static bool GoesOn(Expectation& outer, const Expectation& inner) {
    outer.reports += inner.reports;
    outer.nullHandleError = inner.nullHandleError;
    return !inner.nullHandleError;
  }

  void Compound(int compound, bool withOut, Expectation& expectation) {
    if (compound == kNone) return Fails(expectation, E_UNEXPECTED, kReportCompoundNull);
    if (!withOut) return Fails(expectation, E_UNEXPECTED, kReportCompoundNullOut);
    // An empty compound handle is no clip source; listing through it raises.
    if (!Cast(compound, true)) return RaisesNullHandleError(expectation);
    if (At(compound).clipSource) return Fails(expectation, E_FAIL);

    // The listing keeps null entries and the members that answer QORIContainer.
    std::vector<int> listed;
    for (int member : At(compound).members)
      if (member == kNone || Cast(member, Is(member, Kind::Container))) listed.push_back(member);

    int found = kNone;
    expectation.result = E_FAIL;
    for (int entry : listed) {
      if (entry == kNone || !OfClass(entry, "QOR2DLCont")) continue;
      // The class decides; a failing cast empties the result all the same.
      found = Cast(entry, true) ? entry : kNone;
      expectation.result = S_OK;
    }
    expectation.out = found == kNone ? Out::Null : Out::Expected;
    expectation.outComponent = found;
  }

  void Context(int context, bool withOut, Expectation& expectation) {
    if (!Cast(context, Is(context, Kind::Feature)))
      return Fails(expectation, E_UNEXPECTED, kReportContextNotSpecObject);
    const int owner = At(context).owner;
    if (!Cast(owner, Is(owner, Kind::Container)))
      return Fails(expectation, E_UNEXPECTED, kReportContextNoOwner);
    if (At(owner).clipSource) return Fails(expectation, E_FAIL);
    if (!Cast(owner, Answers(owner, QORModelContainer::AnswersAscendant)))
      return Fails(expectation, E_UNEXPECTED, kReportContextNotAscendant);
    const int parent = At(owner).parent;
    if (!Cast(parent, Is(parent, Kind::Container)))
      return Fails(expectation, E_UNEXPECTED, kReportContextNoCompound);

    Expectation compound;
    Compound(parent, true, compound);
    if (!GoesOn(expectation, compound)) return;
    if (compound.result == S_OK) {
      expectation.result = S_OK;
      if (withOut) {
        expectation.out = compound.out;
        expectation.outComponent = compound.outComponent;
      }
    } else {
      expectation.result = S_FALSE;
      if (withOut) expectation.out = Out::Null;
    }
  }

  void LoadState(int context, Expectation& expectation) {
    if (context == kNone) return Fails(expectation, E_UNEXPECTED, kReportLoadStateNull);
    if (!Cast(context, Is(context, Kind::Feature)))
      return Fails(expectation, E_UNEXPECTED, kReportLoadStateNotSpecObject);
    // A missing owner is not tested: reaching it through its handle raises.
    const int owner = At(context).owner;
    if (!Cast(owner, Is(owner, Kind::Container))) return RaisesNullHandleError(expectation);
    if (At(owner).clipSource) return Fails(expectation, E_FAIL);
    if (!OfClass(owner, "QORPrtCont")) expectation.reports += kReportLoadStateNotInPart;

    Expectation lookup;
    Context(context, true, lookup);
    if (!GoesOn(expectation, lookup)) return;
    if (lookup.result == S_FALSE) return Fails(expectation, E_FAIL);
    if (lookup.result != S_OK) return Fails(expectation, E_UNEXPECTED);
    const int found = lookup.out == Out::Expected ? lookup.outComponent : kNone;
    if (!Cast(found, found != kNone && Answers(found, QORModelContainer::AnswersPersistStorage)))
      return Fails(expectation, E_UNEXPECTED);
    const HRESULT state = At(found).loadState;
    expectation.result = state >= 0 ? state : E_UNEXPECTED;
  }

  const Plan& plan_;
  long casts_ = 0;
  long failingCast_ = 0;  // the cast that a Fail fault empties; 0 for none
};

}  // namespace

Expectation ExpectedOutcome(const Plan& plan) { return ReferenceModel(plan).Run(); }
