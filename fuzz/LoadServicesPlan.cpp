#include "LoadServicesPlan.h"

#include "QORModelContainer.h"
#include "QORModelFeature.h"

#include <climits>
#include <iterator>

namespace {

constexpr const char* kClassNames[] = {"QORCompoundCont", "QORPrtCont", "QOR2DLCont",
                                       "QORSketchCont"};
constexpr HRESULT kLoadStates[] = {S_OK, S_FALSE, 2, INT_MAX, E_FAIL, E_UNEXPECTED, -1, INT_MIN};
constexpr int kMostComponents = 8;
constexpr int kMostMembers = 4;
constexpr QORLayoutServiceCall kCalls[] = {kCompoundLookup, kCompoundLookupWithoutOut,
                                           kContextLookup, kContextLookupWithoutOut,
                                           kLoadStateQuery};
constexpr long kLatestFaultyCall = 32;

class ByteReader {
public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

int IndexOrNone(unsigned byte, int count) {
  const int index = static_cast<int>(byte % static_cast<unsigned>(count + 1));
  return index == count ? kNone : index;
}

std::string IndexText(int index) { return index == kNone ? "null" : "#" + std::to_string(index); }

}  // namespace

Plan DecodePlan(const std::uint8_t* data, std::size_t size) {
  using Kind = PlannedComponent::Kind;
  ByteReader bytes(data, size);
  Plan plan;
  const int count = 1 + static_cast<int>(bytes.Next() % kMostComponents);
  std::vector<int> memberCounts;
  for (int i = 0; i < count; ++i) {
    const unsigned shape = bytes.Next();
    const unsigned state = bytes.Next();
    PlannedComponent component{};
    constexpr Kind kKinds[] = {Kind::Container, Kind::Container, Kind::Feature, Kind::Object};
    component.kind = kKinds[shape % 4];
    component.className = kClassNames[(shape / 4) % std::size(kClassNames)];
    component.answersAscendant = (shape & 0x10) == 0;
    component.answersPersistStorage = (shape & 0x20) == 0;
    component.clipSource = (shape & 0x40) != 0;
    component.loadState = kLoadStates[state % std::size(kLoadStates)];
    memberCounts.push_back(static_cast<int>((state / 8) % (kMostMembers + 1)));
    plan.components.push_back(component);
  }
  for (int i = 0; i < count; ++i) {
    PlannedComponent& component = plan.components[i];
    if (component.kind == Kind::Container) {
      for (int m = 0; m < memberCounts[i]; ++m)
        component.members.push_back(IndexOrNone(bytes.Next(), count));
      component.parent = IndexOrNone(bytes.Next(), count);
    } else if (component.kind == Kind::Feature) {
      component.owner = IndexOrNone(bytes.Next(), count);
    }
  }
  plan.call = kCalls[bytes.Next() % std::size(kCalls)];
  plan.argument = IndexOrNone(bytes.Next(), count);
  const unsigned fault = bytes.Next();
  if (fault & 1) {
    const unsigned call = bytes.Next();
    plan.fault.armed = true;
    plan.fault.operation = kServiceOperations[(fault / 2) % std::size(kServiceOperations)];
    plan.fault.nth = 1 + static_cast<long>(call % kLatestFaultyCall);
    plan.fault.kind =
        (call & 0x80) != 0 ? QORTesting::FaultKind::Fail : QORTesting::FaultKind::Raise;
  }
  return plan;
}

void BuildDocument(const Plan& plan, QORDocument& document) {
  using Kind = PlannedComponent::Kind;
  for (const PlannedComponent& component : plan.components) {
    switch (component.kind) {
      case Kind::Container: {
        unsigned answers = QORModelContainer::AnswersContainerOnly;
        if (component.answersAscendant) answers |= QORModelContainer::AnswersAscendant;
        if (component.answersPersistStorage) answers |= QORModelContainer::AnswersPersistStorage;
        QORModelContainer* container = document.NewContainer(component.className, answers);
        container->SetClipSource(component.clipSource);
        container->SetLoadState(component.loadState);
        break;
      }
      case Kind::Feature:
        document.NewFeature(nullptr, component.className);
        break;
      case Kind::Object:
        document.NewObject(component.className);
        break;
    }
  }
  const std::vector<QORBaseUnknown*>& made = document.Components();
  auto pointer = [&made](int index) { return index == kNone ? nullptr : made[index]; };
  for (std::size_t i = 0; i < plan.components.size(); ++i) {
    const PlannedComponent& component = plan.components[i];
    if (auto* container = dynamic_cast<QORModelContainer*>(made[i])) {
      for (int member : component.members) container->AddMember(pointer(member));
      container->SetParent(pointer(component.parent));
    } else if (auto* feature = dynamic_cast<QORModelFeature*>(made[i])) {
      feature->SetOwner(pointer(component.owner));
    }
  }
}

std::string Describe(const Plan& plan) {
  using Kind = PlannedComponent::Kind;
  std::string text;
  for (std::size_t i = 0; i < plan.components.size(); ++i) {
    const PlannedComponent& component = plan.components[i];
    text += "  #" + std::to_string(i) + " ";
    switch (component.kind) {
      case Kind::Container:
        text += std::string("container ") + component.className;
        if (!component.answersAscendant) text += " no-ascendant";
        if (!component.answersPersistStorage) text += " no-persist-storage";
        if (component.clipSource) text += " clip-source";
        text += " loadState=" + std::to_string(component.loadState) + " members {";
        for (std::size_t m = 0; m < component.members.size(); ++m)
          text += (m ? ", " : "") + IndexText(component.members[m]);
        text += "} parent " + IndexText(component.parent);
        break;
      case Kind::Feature:
        text +=
            std::string("feature ") + component.className + " owner " + IndexText(component.owner);
        break;
      case Kind::Object:
        text += std::string("object ") + component.className;
        break;
    }
    text += "\n";
  }
  text += "  call " + QORLayoutServiceCallText(plan.call, "argument") + " with argument " +
          IndexText(plan.argument) + "\n";
  if (plan.fault.armed)
    text += std::string("  fault: call ") + std::to_string(plan.fault.nth) + " of " +
            QORTesting::OperationName(plan.fault.operation) +
            (plan.fault.kind == QORTesting::FaultKind::Fail ? " fails\n" : " raises\n");
  return text;
}
