// The services' steps: every platform call that a case makes, releases
// included, in order, against the steps that the reference model works out
// for it. The outcome tests see what comes out; these see a swapped pair of
// calls or releases, or a reference kept longer than it should be.

#include "LoadServicesCases.h"
#include "LoadServicesModel.h"
#include "LoadServicesPlan.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The calls of one service call on `arranged`, with `failingCast` (0 for
// none) made to come back empty, against the model's steps.
void ExpectTheModelsSteps(const ArrangedCase& arranged, long failingCast) {
  Plan plan;
  plan.document = arranged.situation.document;
  plan.call = arranged.c.call;
  plan.argument = arranged.argumentIndex;
  if (failingCast > 0) {
    plan.fault.armed = true;
    plan.fault.operation = QORTesting::Operation::QueryInterface;
    plan.fault.nth = failingCast;
    plan.fault.kind = QORTesting::FaultKind::Fail;
  }
  const Expectation expected = ExpectedOutcome(plan);

  QORIContainer* out = QORUnsetContainer();
  QORStandardOutputCapture capture;
  QORTesting::InjectFault(QORTesting::Operation::QueryInterface, failingCast,
                          QORTesting::FaultKind::Fail);
  QORTesting::CallRecording recording;
  CallService(arranged.c.call, arranged.argument, &out);
  const std::vector<QORTesting::Call> calls = recording.Stop();
  QORTesting::ClearFaults();
  capture.Stop();
  ReleaseOut(out);

  EXPECT_EQ(Lines(ServiceCallLines(arranged.document.Components(), calls)), Lines(expected.calls));
}

class LoadServicesSteps : public testing::TestWithParam<Case> {};

TEST_P(LoadServicesSteps, AreThePlatformCallsOfTheModelInOrder) {
  const ArrangedCase arranged(GetParam());
  ExpectTheModelsSteps(arranged, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadServicesSteps, testing::ValuesIn(LoadServicesCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// Where several members qualify and casts fail: a compound of members
// 2D-layout, sketch, 2D-layout, 2D-layout (components 1 to 4), looked up
// with the nth QueryInterface coming back empty. Casts 1 and 2 to 5 are the
// compound's handle and the listing's; 6, 7 and 8 are the three qualifying
// members' result casts.
struct FailingCast {
  const char* name;
  long nth;
  int returned;  // the component handed out, or kNone for a null out-parameter
};

class CompoundWithFailingCasts : public testing::TestWithParam<FailingCast> {};

TEST_P(CompoundWithFailingCasts, ReturnTheLastQualifyingCastAndHoldNothing) {
  const FailingCast& failing = GetParam();
  static const Case lookup{
      "FourMembers",
      kCompoundLookup,
      [](Situation& s) {
        s.document = QORDocumentDescription();
        const int compound = s.document.NewContainer("QORCompoundCont");
        for (const char* className : {"QOR2DLCont", "QORSketchCont", "QOR2DLCont", "QOR2DLCont"})
          s.document.NewMember(compound, className);
        return compound;
      },
      S_OK,
      nullptr,
      Out::Expected};
  const ArrangedCase arranged(lookup);
  const std::vector<ULONG> before = arranged.document.RefCounts();

  QORIContainer* out = QORUnsetContainer();
  QORTesting::InjectFault(QORTesting::Operation::QueryInterface, failing.nth,
                          QORTesting::FaultKind::Fail);
  const HRESULT result = CallService(lookup.call, arranged.argument, &out);
  QORTesting::ClearFaults();

  EXPECT_EQ(result, S_OK);
  const std::vector<QORBaseUnknown*>& components = arranged.document.Components();
  EXPECT_EQ(static_cast<QORBaseUnknown*>(out),
            failing.returned == kNone ? nullptr : components.at(failing.returned));
  ReleaseOut(out);
  EXPECT_EQ(arranged.document.RefCounts(), before);
  ExpectTheModelsSteps(arranged, failing.nth);
}

INSTANTIATE_TEST_SUITE_P(Table, CompoundWithFailingCasts,
                         testing::Values(FailingCast{"TheFirstQualifyingListingCast", 2, 4},
                                         FailingCast{"TheLastQualifyingListingCast", 5, 3},
                                         FailingCast{"TheFirstResultCast", 6, 4},
                                         FailingCast{"TheMiddleResultCast", 7, 4},
                                         FailingCast{"TheLastResultCast", 8, kNone}),
                         [](const testing::TestParamInfo<FailingCast>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
