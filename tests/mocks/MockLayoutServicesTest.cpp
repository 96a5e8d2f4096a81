// A mock handed to the layout services as a context: a component that is
// not a feature, declined with the services' reports, with no operation of
// the mock called and every reference given back.

#include "LoadServicesReports.h"
#include "QOR2DLLoadServices.h"
#include "QORInterfaceMocks.h"

#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MockWithLayoutServices, ContextThatIsNoFeatureIsDeclinedAndItsReferencesBalance) {
  const auto mock = QORMakeMock<testing::StrictMock<QORIDrwPrintableMock>>();
  static char mark;
  QORIContainer* const untouched = reinterpret_cast<QORIContainer*>(&mark);
  QORIContainer* layout = untouched;

  QORStandardOutputCapture captured;
  EXPECT_EQ(QOR2DLLoadServices::Get2DLContFromApplicativeContext(mock.get(), &layout),
            E_UNEXPECTED);
  EXPECT_EQ(QOR2DLLoadServices::Is2DLContLoaded(mock.get()), E_UNEXPECTED);
  EXPECT_EQ(captured.Stop(),
            std::string(kReportContextNotSpecObject) + kReportLoadStateNotSpecObject);

  EXPECT_EQ(layout, untouched);
  EXPECT_EQ(mock->GetRefCount(), 1u);
}

}  // namespace
