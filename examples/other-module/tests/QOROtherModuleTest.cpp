// Unit tests of the module's own code: Brenframe's interface mocks stand in
// for the components that the code is handed.

#include "QOROtherModule.h"

#include "QORDictionary.h"
#include "QORInterfaceMocks.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Return;
using testing::StrictMock;

class OtherModuleTest : public testing::Test {
protected:
  ~OtherModuleTest() override { printer_->Release(); }

  QORBaseUnknown* const printer_ = new QORBaseUnknown;
};

TEST_F(OtherModuleTest, PrintIfPrintablePrintsThroughTheInterfaceAndAnswersItsResult) {
  const auto printable = QORMakeMock<StrictMock<QORIDrwPrintableMock>>();
  EXPECT_CALL(*printable, Print(printer_)).WillOnce(Return(S_FALSE));

  EXPECT_EQ(QORPrintIfPrintable(printable.get(), printer_), S_FALSE);
  // The handle it took is given back; the printer is only borrowed.
  EXPECT_EQ(printable->GetRefCount(), 1u);
  EXPECT_EQ(printer_->GetRefCount(), 1u);
}

TEST_F(OtherModuleTest, PrintIfPrintableDeclinesWhatDoesNotAnswerTheInterface) {
  const auto memento = QORMakeMock<StrictMock<QORISpecMementoMock>>();

  EXPECT_EQ(QORPrintIfPrintable(memento.get(), printer_), E_NOINTERFACE);
  EXPECT_EQ(memento->GetRefCount(), 1u);
}

TEST_F(OtherModuleTest, TimesPrintedKnowsOnlyTheModulesOwnSheets) {
  const auto printable = QORMakeMock<testing::NiceMock<QORIDrwPrintableMock>>();
  EXPECT_EQ(QORTimesPrinted(printable.get()), -1);

  QORBaseUnknown* const sheet = QORCreateDrawingSheet("Section A-A");
  testing::internal::CaptureStdout();
  EXPECT_EQ(QORPrintIfPrintable(sheet, printable.get()), S_OK);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(QORTimesPrinted(sheet), 1);
  sheet->Release();
}

TEST_F(OtherModuleTest, FindDrawingLayoutOfSomethingThatIsNoFeatureFindsNothing) {
  const auto printable = QORMakeMock<StrictMock<QORIDrwPrintableMock>>();

  testing::internal::CaptureStdout();
  const QORDrawingLayout drawing = QORFindDrawingLayout(printable.get());
  const std::string reports = testing::internal::GetCapturedStdout();
  EXPECT_EQ(drawing.found, E_UNEXPECTED);
  EXPECT_EQ(static_cast<QORIContainer*>(drawing.layout), nullptr);
  EXPECT_EQ(drawing.loaded, E_UNEXPECTED);
  EXPECT_THAT(reports, testing::HasSubstr("NULL handler"));
  EXPECT_EQ(printable->GetRefCount(), 1u);
}

TEST(OtherModuleRegistrationTest, BindsTheModulesOwnClassAndNoInterface) {
  // Linked to this program, the module is loaded with it; the platform runs
  // its registration as the application does.
  QORModuleLoader::RunRegistrations();
  const QORMetaClass* sheet = QORFillDictionary::Lookup(CLSID_QOROtherDrawingSheet);
  ASSERT_NE(sheet, nullptr);
  EXPECT_STREQ(sheet->GetName(), "QOROtherDrawingSheet");
  EXPECT_EQ(sheet->GetTypeOfClass(), QORTypeOfClassImplementation);
  EXPECT_STREQ(sheet->GetFWname(), "OtherFrame");
}

}  // namespace
