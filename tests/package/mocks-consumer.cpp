// A unit test of another project, written with the interface mocks and
// built without CMake, through pkg-config's BrenmodMocksMain: GoogleMock
// gives it its main().

#include "QORInterfaceMocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(MocksThroughPkgConfig, AMockAnswersItsHandleAndKeepsItsExpectation) {
  const auto printable = QORMakeMock<testing::StrictMock<QORIDrwPrintableMock>>();
  EXPECT_CALL(*printable, Print(nullptr)).WillOnce(testing::Return(S_FALSE));
  {
    QORIDrwPrintable_var handle(printable.get());
    ASSERT_NE(static_cast<QORIDrwPrintable*>(handle), nullptr);
    EXPECT_EQ(handle->Print(nullptr), S_FALSE);
  }
  EXPECT_EQ(printable->GetRefCount(), 1u);
}
