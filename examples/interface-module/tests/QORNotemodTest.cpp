// Unit tests of Notemod: its own interfaces as the platform sees them once
// it has run the module's registration, and its code with Brenframe's
// interface mocks standing in for the components that it is handed.

#include "QORINoteAnchor.h"
#include "QORINoteText.h"
#include "QORNotemod.h"

#include "QORDictionary.h"
#include "QORInterfaceMocks.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using testing::Return;
using testing::StrictMock;

// Linked to this program, the module is loaded with it; the platform runs
// its registration once, as the application does at start.
class NotemodTest : public testing::Test {
protected:
  static void SetUpTestSuite() { QORModuleLoader::RunRegistrations(); }
  ~NotemodTest() override { printer_->Release(); }

  QORBaseUnknown* const printer_ = new QORBaseUnknown;
};

struct ListedInterface {
  const GUID& identifier;
  const char* name;
  QORMetaClass* (*metaObject)();
};
const ListedInterface kInterfaces[] = {
    {IID_QORINoteAnchor, "QORINoteAnchor", &QORINoteAnchor::MetaObject},
    {IID_QORINoteText, "QORINoteText", &QORINoteText::MetaObject},
};

TEST_F(NotemodTest, EachInterfaceIsBoundByIdentifierAndEnteredByName) {
  for (const ListedInterface& listed : kInterfaces) {
    SCOPED_TRACE(listed.name);
    QORMetaClass* const metaClass = listed.metaObject();
    ASSERT_NE(metaClass, nullptr);
    EXPECT_EQ(QORFillDictionary::Lookup(listed.identifier), metaClass);
    EXPECT_EQ(QueryMetaObject(listed.name), metaClass);
    EXPECT_EQ(metaClass->GetClassId(), &listed.identifier);
    EXPECT_STREQ(metaClass->GetName(), listed.name);
    EXPECT_STREQ(metaClass->GetFWname(), "Noteframe");
    EXPECT_EQ(metaClass->GetTypeOfClass(), QORTypeOfClassInterface);
    EXPECT_EQ(metaClass->GetParent(), QORBaseUnknown::MetaObject());
  }
}

TEST_F(NotemodTest, ANoteAnswersItsInterfacesByIdentifierAndByName) {
  QORBaseUnknown* const note = QORCreateNote("Section A-A", 10, 20);
  QORINoteAnchor* anchor = nullptr;
  ASSERT_EQ(note->QueryInterface(IID_QORINoteAnchor, reinterpret_cast<void**>(&anchor)), S_OK);
  double x = 0, y = 0;
  EXPECT_EQ(anchor->GetAnchor(&x, &y), S_OK);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  anchor->Release();

  QORBaseUnknown* const byName = note->QueryInterface("QORINoteText");
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(byName->IsEqual(note));
  byName->Release();
  EXPECT_EQ(note->GetRefCount(), 1u);
  note->Release();
}

TEST_F(NotemodTest, TheTextIsReadThroughTheModulesOwnHandle) {
  QORBaseUnknown* const note = QORCreateNote("Detail B", 0, 0);
  EXPECT_STREQ(QORTextOfNote(note), "Detail B");
  EXPECT_EQ(note->GetRefCount(), 1u);
  note->Release();

  const auto printable = QORMakeMock<StrictMock<QORIDrwPrintableMock>>();
  EXPECT_EQ(QORTextOfNote(printable.get()), nullptr);
  EXPECT_EQ(printable->GetRefCount(), 1u);
}

TEST_F(NotemodTest, PrintEachPrintsWhatAnswersPrintableAndPassesOverTheRest) {
  const auto printed = QORMakeMock<StrictMock<QORIDrwPrintableMock>>();
  const auto refused = QORMakeMock<StrictMock<QORIDrwPrintableMock>>();
  const auto memento = QORMakeMock<StrictMock<QORISpecMementoMock>>();
  QORBaseUnknown* const note = QORCreateNote("Section A-A", 10, 20);
  EXPECT_CALL(*printed, Print(printer_)).WillOnce(Return(S_OK));
  EXPECT_CALL(*refused, Print(printer_)).WillOnce(Return(E_FAIL));

  QORBaseUnknown* const objects[] = {printed.get(), memento.get(), refused.get(), note};
  testing::internal::CaptureStdout();
  EXPECT_EQ(QORPrintEach(objects, std::size(objects), printer_), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "note \"Section A-A\" at (10, 20) on a QORBaseUnknown\n");
  // Every handle that it took is given back; the printer is only borrowed.
  for (QORBaseUnknown* object : objects) EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(printer_->GetRefCount(), 1u);
  note->Release();
}

}  // namespace
