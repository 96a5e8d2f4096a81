/*
 * Turns raw fuzzer bytes into a document with one service call, and puts such a plan into words.
 * Decoding draws its values from one ByteReader, so the order of the reads is the input format:
 * moving, adding or dropping one changes what the bytes after it mean. Components are made in a
 * first pass and linked by index in a second, which lets links form cycles and self-references.
 */
#include "LoadServicesPlan.h"

#include "QORModelContainer.h"

#include <climits>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kClassNames[] = {"QORCompoundCont", "QORPrtCont", "QOR2DLCont",
                                       "QORSketchCont"};
// Where a load-state query gets as far as this value, the model expects a nonnegative one back
// unchanged and E_UNEXPECTED for a negative one.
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
  // Empty input thus decodes to one QORCompoundCont container that is its own parent, passed to
  // the compound lookup.
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// With count 3, byte 6 gives index 2 and byte 7 gives null.
int IndexOrNone(unsigned byte, int count) {
  const int index = static_cast<int>(byte % static_cast<unsigned>(count + 1));
  return index == count ? kNone : index;
}

std::string IndexText(int index) { return index == kNone ? "null" : "#" + std::to_string(index); }

}  // namespace

Plan DecodePlan(const std::uint8_t* data, std::size_t size) {
  ByteReader bytes(data, size);
  Plan plan;
  QORDocumentDescription& document = plan.document;
  const int count = 1 + static_cast<int>(bytes.Next() % kMostComponents);
  std::vector<int> memberCounts;
  // Every component first, then the links, which may point forward.
  for (int i = 0; i < count; ++i) {
    // Bits 2 and 3 pick the class and bits 4 to 6 the flags, which stay independent only while
    // kClassNames has four entries. For example, 0x48 gives a QOR2DLCont container that is a clip
    // source and answers both extra interfaces.
    const unsigned shape = bytes.Next();
    const unsigned state = bytes.Next();
    const char* const className = kClassNames[(shape / 4) % std::size(kClassNames)];
    switch (shape % 4) {
      case 0:
      case 1: {
        unsigned answers = QORModelContainer::AnswersContainerOnly;
        if ((shape & 0x10) == 0) answers |= QORModelContainer::AnswersAscendant;
        if ((shape & 0x20) == 0) answers |= QORModelContainer::AnswersPersistStorage;
        QORDocumentDescription::Component& container =
            document[document.NewContainer(className, answers)];
        container.clipSource = (shape & 0x40) != 0;
        container.loadState = kLoadStates[state % std::size(kLoadStates)];
        break;
      }
      case 2:
        document.NewFeature(kNone, className);
        break;
      default:
        document.NewObject(className);
        break;
    }
    // Pushed for features and objects too, so that memberCounts[i] lines up with component i in
    // the second pass.
    memberCounts.push_back(static_cast<int>((state / 8) % (kMostMembers + 1)));
  }
  using Kind = QORDocumentDescription::Component::Kind;
  for (int i = 0; i < count; ++i) {
    QORDocumentDescription::Component& component = document[i];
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
    // The low five bits pick the call and bit 7 the kind: 0x85 fails the sixth call, 0x05 raises
    // on it.
    plan.fault.nth = 1 + static_cast<long>(call % kLatestFaultyCall);
    plan.fault.kind =
        (call & 0x80) != 0 ? QORTesting::FaultKind::Fail : QORTesting::FaultKind::Raise;
  }
  return plan;
}

std::string Describe(const Plan& plan) {
  std::string text = plan.document.Text("  ");
  // The argument appears as decoded, so a compound lookup can show the index of a feature that the
  // call receives as null.
  text += "  call " + QORLayoutServiceCallText(plan.call, "argument") + " with argument " +
          IndexText(plan.argument) + "\n";
  if (plan.fault.armed)
    text += std::string("  fault: call ") + std::to_string(plan.fault.nth) + " of " +
            QORTesting::OperationName(plan.fault.operation) +
            (plan.fault.kind == QORTesting::FaultKind::Fail ? " fails\n" : " raises\n");
  return text;
}
