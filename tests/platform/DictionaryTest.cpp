#include "QORDictionary.h"
#include "QORMetaClass.h"

#include <gtest/gtest.h>

namespace {

GUID IID_First = {0xA0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
GUID IID_Second = {0xA0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

TEST(DictionaryTest, KeepsOneEntryPerNameHoldingTheLatestMetaclass) {
  QORMetaClass first(&IID_First, "DictionaryTestClass", nullptr, nullptr, QORTypeOfClassInterface);
  QORMetaClass second(&IID_First, "DictionaryTestClass", nullptr, nullptr, QORTypeOfClassInterface);
  const info_dic* entry = AddDictionary(&IID_First, &CLSID_QORMetaClass, "DictionaryTestClass",
                                        "MetaObject", nullptr, &first, nullptr, nullptr, 1, 0, 2,
                                        nullptr);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(QueryMetaObject("DictionaryTestClass"), &first);

  EXPECT_EQ(AddDictionary(&IID_First, &CLSID_QORMetaClass, "DictionaryTestClass", "MetaObject",
                          nullptr, &second, nullptr, nullptr, 1, 0, 2, nullptr),
            entry);
  EXPECT_EQ(QueryMetaObject("DictionaryTestClass"), &second);
  EXPECT_EQ(QueryMetaObject("NoSuchClass"), nullptr);
  EXPECT_EQ(QueryMetaObject(nullptr), nullptr);
}

TEST(DictionaryTest, EntriesOfAnotherTypeAreNoMetaclasses) {
  int object = 0;
  GUID otherType = CLSID_QORMetaClass;
  otherType.Data1 ^= 1;
  AddDictionary(&IID_Second, &otherType, "DictionaryTestFactory", "Factory", nullptr, &object,
                nullptr, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(QueryMetaObject("DictionaryTestFactory"), nullptr);
}

TEST(DictionaryTest, AnIdentifierBindsToOneMetaclass) {
  QORMetaClass bound(&IID_Second, "DictionaryTestBound", nullptr, nullptr, QORTypeOfClassInterface);
  QORMetaClass other(&IID_Second, "DictionaryTestOther", nullptr, nullptr, QORTypeOfClassInterface);
  EXPECT_EQ(QORFillDictionary::Lookup(IID_Second), nullptr);
  EXPECT_TRUE(QORFillDictionary::Register(IID_Second, &bound));
  EXPECT_TRUE(QORFillDictionary::Register(IID_Second, &bound));  // again: still true
  EXPECT_FALSE(QORFillDictionary::Register(IID_Second, &other));
  EXPECT_FALSE(QORFillDictionary::Register(IID_First, nullptr));
  EXPECT_EQ(QORFillDictionary::Lookup(IID_Second), &bound);
}

}  // namespace
