#include "LoadServicesModel.h"

#include "LoadServicesReports.h"
#include "QORIAscendant.h"
#include "QORIPersistStorage.h"
#include "QORISpecObject.h"

#include <utility>

namespace {

using Kind = QORDocumentDescription::Component::Kind;
using Operation = QORTesting::Operation;

std::string IdentifierText(const GUID& iid) {
  char text[QORGUIDTextLength + 1];
  QORFormatGUID(iid, text);
  return text;
}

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
    expectation.calls = std::move(calls_);
    return expectation;
  }

private:
  const QORDocumentDescription::Component& At(int index) const { return plan_.document[index]; }
  bool Is(int index, Kind kind) const { return index != kNone && At(index).kind == kind; }
  bool OfClass(int index, const char* className) const { return At(index).className == className; }

  bool Answers(int container, unsigned which) const { return (At(container).answers & which) != 0; }

  void Heard(Operation operation, int component = kNone, const std::string& detail = {}) {
    calls_.push_back(CallLine(operation, component, detail));
  }

  // A handle's reference given back, if it holds one.
  void Release(int component) {
    if (component != kNone) Heard(Operation::Release, component);
  }

  // One interface cast of the component `index`: a QueryInterface unless the
  // pointer is null, and the reference that an answer carries. True when it
  // gives the interface.
  bool Cast(int index, bool answers, const GUID& iid) {
    if (index == kNone) return false;
    Heard(Operation::QueryInterface, index, IdentifierText(iid));
    const bool answered = ++casts_ != failingCast_ && answers;
    if (answered) Heard(Operation::AddRef, index);
    return answered;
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
    const bool held = Cast(compound, true, IID_QORIContainer);
    Heard(Operation::IsClipSource, held ? compound : kNone);
    if (held && At(compound).clipSource) {
      Release(compound);
      return Fails(expectation, E_FAIL);
    }
    Heard(Operation::QueryMetaObject, kNone, "QOR2DLCont");
    Heard(Operation::ContainerClassName);
    if (!held) return RaisesNullHandleError(expectation);

    // The listing keeps null entries and the members that answer QORIContainer.
    Heard(Operation::ListMembers, compound, "QORIContainer");
    Heard(Operation::QueryMetaObject, kNone, "QORIContainer");
    std::vector<int> listed;
    for (int member : At(compound).members)
      if (member == kNone || Cast(member, Is(member, Kind::Container), IID_QORIContainer))
        listed.push_back(member);

    int found = kNone;
    expectation.result = E_FAIL;
    for (int entry : listed) {
      if (entry == kNone) continue;
      Heard(Operation::GetImpl, entry);
      Heard(Operation::GetMetaObject, entry);
      if (OfClass(entry, "QOR2DLCont")) {
        // The class decides; a failing cast empties the result all the same.
        const int previous = found;
        found = Cast(entry, true, IID_QORIContainer) ? entry : kNone;
        Release(previous);
        expectation.result = S_OK;
      }
      Release(entry);
    }
    if (found != kNone) Heard(Operation::AddRef, found);  // the caller's
    Release(found);
    Release(compound);
    expectation.out = found == kNone ? Out::Null : Out::Expected;
    expectation.outComponent = found;
  }

  void Context(int context, bool withOut, Expectation& expectation) {
    if (!Cast(context, Is(context, Kind::Feature), IID_QORISpecObject))
      return Fails(expectation, E_UNEXPECTED, kReportContextNotSpecObject);
    Heard(Operation::GetOwningContainer, context);
    const int owner = At(context).owner;
    if (!Cast(owner, Is(owner, Kind::Container), IID_QORIContainer)) {
      Release(context);
      return Fails(expectation, E_UNEXPECTED, kReportContextNoOwner);
    }
    Heard(Operation::IsClipSource, owner);
    if (At(owner).clipSource) {
      Release(owner);
      Release(context);
      return Fails(expectation, E_FAIL);
    }
    if (!Cast(owner, Answers(owner, QORModelContainer::AnswersAscendant), IID_QORIAscendant)) {
      Release(owner);
      Release(context);
      return Fails(expectation, E_UNEXPECTED, kReportContextNotAscendant);
    }
    // The parent comes in a handle of its own, cast and given back at once.
    Heard(Operation::GetParent, owner);
    const int parent = At(owner).parent;
    if (parent != kNone) Heard(Operation::AddRef, parent);
    const bool compoundHeld = Cast(parent, Is(parent, Kind::Container), IID_QORIContainer);
    Release(parent);
    if (!compoundHeld) {
      Release(owner);  // the QORIAscendant handle, an extension of the owner
      Release(owner);
      Release(context);
      return Fails(expectation, E_UNEXPECTED, kReportContextNoCompound);
    }

    Expectation compound;
    Compound(parent, true, compound);
    if (GoesOn(expectation, compound)) {
      if (compound.result == S_OK) {
        expectation.result = S_OK;
        if (withOut) {
          expectation.out = compound.out;
          expectation.outComponent = compound.outComponent;
        } else if (compound.out == Out::Expected) {
          Release(compound.outComponent);
        }
      } else {
        expectation.result = S_FALSE;
        if (withOut) expectation.out = Out::Null;
      }
    }
    // The handles, in the reverse order of their making, on every way out.
    Release(parent);
    Release(owner);
    Release(owner);
    Release(context);
  }

  void LoadState(int context, Expectation& expectation) {
    if (context == kNone) return Fails(expectation, E_UNEXPECTED, kReportLoadStateNull);
    Heard(Operation::QueryMetaObject, kNone, "QORPrtCont");
    if (!Cast(context, Is(context, Kind::Feature), IID_QORISpecObject))
      return Fails(expectation, E_UNEXPECTED, kReportLoadStateNotSpecObject);
    // A missing owner is not tested: reaching it through its handle raises.
    Heard(Operation::GetOwningContainer, context);
    const int owner = At(context).owner;
    const bool ownerHeld = Cast(owner, Is(owner, Kind::Container), IID_QORIContainer);
    Heard(Operation::IsClipSource, ownerHeld ? owner : kNone);
    if (ownerHeld && At(owner).clipSource) {
      Release(owner);
      Release(context);
      return Fails(expectation, E_FAIL);
    }
    if (!ownerHeld) {
      Release(context);
      return RaisesNullHandleError(expectation);
    }
    Heard(Operation::GetImpl, owner);
    Heard(Operation::GetMetaObject, owner);
    if (!OfClass(owner, "QORPrtCont")) expectation.reports += kReportLoadStateNotInPart;
    Release(owner);
    Release(context);

    Expectation lookup;
    Context(context, true, lookup);
    if (!GoesOn(expectation, lookup)) return;
    if (lookup.result == S_FALSE) return Fails(expectation, E_FAIL);
    if (lookup.result != S_OK) return Fails(expectation, E_UNEXPECTED);
    const int found = lookup.out == Out::Expected ? lookup.outComponent : kNone;
    const bool storageHeld =
        Cast(found, found != kNone && Answers(found, QORModelContainer::AnswersPersistStorage),
             IID_QORIPersistStorage);
    if (!storageHeld) {
      Release(found);
      return Fails(expectation, E_UNEXPECTED);
    }
    Heard(Operation::IsLoaded, found);
    Release(found);  // the local container, then the storage handle
    Release(found);
    const HRESULT state = At(found).loadState;
    expectation.result = state >= 0 ? state : E_UNEXPECTED;
  }

  const Plan& plan_;
  long casts_ = 0;
  long failingCast_ = 0;  // the cast that a Fail fault empties; 0 for none
  std::vector<std::string> calls_;
};

}  // namespace

Expectation ExpectedOutcome(const Plan& plan) { return ReferenceModel(plan).Run(); }
