// The case table over a small document: result, report line, out-parameter
// and the reference count of every component.

#include "LoadServicesCases.h"
#include "QOR2DLLoadServices.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LoadServicesCase : public testing::TestWithParam<Case> {};

TEST_P(LoadServicesCase, GivesItsResultReportAndReferences) {
  const Case& c = GetParam();
  ArrangedCase s(c);
  const std::vector<ULONG> before = s.document.RefCounts();

  QORIContainer* out = QORUnsetContainer();
  QORStandardOutputCapture capture;
  const HRESULT result = CallService(c.call, s.argument, &out);
  const std::string output = capture.Stop();

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(output, c.report ? c.report : "");
  switch (c.out) {
    case Out::Untouched:
      EXPECT_EQ(out, QORUnsetContainer());
      break;
    case Out::Null:
      EXPECT_EQ(out, nullptr);
      break;
    case Out::Expected:
      EXPECT_EQ(out, s.expected);
      break;
  }

  // Every count as before, but the container handed out: one more, the caller's.
  const std::vector<QORBaseUnknown*>& components = s.document.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool handedOut = c.out == Out::Expected && components[i] == s.expected;
    EXPECT_EQ(components[i]->GetRefCount(), before[i] + (handedOut ? 1 : 0))
        << "component " << i << " (" << components[i]->IsA() << ")";
  }
  ReleaseOut(out);
  EXPECT_EQ(s.document.RefCounts(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadServicesCase, testing::ValuesIn(LoadServicesCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// The load state after the part-container check: an owning container that
// is missing is reached through its handle, and the null-handle error
// leaves the service.
TEST(LoadServices, LoadStateWithoutOwningContainerRaisesTheNullHandleError) {
  QORDocument document;
  const QORLayoutScene scene = QORBuildLayoutScene(document);
  scene.feature->SetOwner(nullptr);
  const std::vector<ULONG> before = document.RefCounts();
  QORStandardOutputCapture capture;
  EXPECT_THROW(QOR2DLLoadServices::Is2DLContLoaded(scene.feature), QORNullHandleError);
  EXPECT_EQ(capture.Stop(), "");
  EXPECT_EQ(document.RefCounts(), before);
}

// The class match alone makes S_OK: a qualifying member that does not answer
// the QORIContainer cast (the platform's third QueryInterface here, after
// the compound's handle and the listing's) leaves a null out-parameter.
TEST(LoadServices, ClassMatchAloneGivesSuccessWhateverTheCastGives) {
  QORDocument document;
  QORModelContainer* compound = document.NewContainer("QORCompoundCont");
  document.NewMember(*compound, "QOR2DLCont");
  const std::vector<ULONG> before = document.RefCounts();

  QORIContainer* out = QORUnsetContainer();
  QORTesting::InjectFault(QORTesting::Operation::QueryInterface, 3, QORTesting::FaultKind::Fail);
  const long queries = QORTesting::CallCount(QORTesting::Operation::QueryInterface);
  const HRESULT result = QOR2DLLoadServices::Get2DLAppliContFromCompound(compound, &out);
  QORTesting::ClearFaults();

  EXPECT_EQ(QORTesting::CallCount(QORTesting::Operation::QueryInterface) - queries, 3);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(document.RefCounts(), before);
}

// The exported class holds no data; its assignments copy nothing.
TEST(LoadServices, AssignmentsReturnTheObjectItself) {
  QOR2DLLoadServices services;
  QOR2DLLoadServices other;
  EXPECT_EQ(&(services = other), &services);
  EXPECT_EQ(&(services = QOR2DLLoadServices()), &services);
}

}  // namespace
