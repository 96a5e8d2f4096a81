/*
 * Checks the platform's two registries: one finds a metaclass by class name, the other by
 * interface identifier. They follow different rules for a repeated key: entering a name again
 * replaces the metaclass in the same record, while binding an identifier to a different metaclass
 * is refused. The tests share these registries within a process, so each uses class names of its
 * own. The last test runs writers and readers against both at once and then checks the final
 * contents.
 */
#include "QORDictionary.h"
#include "QORMetaClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

GUID IID_First = {0xA0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
GUID IID_Second = {0xA0000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

TEST(DictionaryTest, KeepsOneEntryPerNameHoldingTheLatestMetaclass) {
  QORMetaClass first(&IID_First, "DictionaryTestClass", nullptr, nullptr, QORTypeOfClassInterface);
  QORMetaClass second(&IID_First, "DictionaryTestClass", nullptr, nullptr, QORTypeOfClassInterface);
  // The returned address is kept because the second entry under this name must return the same
  // record, now holding the other metaclass.
  const info_dic* entry =
      AddDictionary(&IID_First, &CLSID_QORMetaClass, "DictionaryTestClass", "MetaObject", nullptr,
                    &first, nullptr, nullptr, 1, 0, 2, nullptr);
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
  // One flipped bit makes this a different type identifier. The object entered is a plain int, so
  // a lookup that ignored the type would hand it out as a metaclass.
  GUID otherType = CLSID_QORMetaClass;
  otherType.Data1 ^= 1;
  AddDictionary(&IID_Second, &otherType, "DictionaryTestFactory", "Factory", nullptr, &object,
                nullptr, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(QueryMetaObject("DictionaryTestFactory"), nullptr);
}

TEST(DictionaryTest, AnIdentifierBindsToOneMetaclass) {
  QORMetaClass bound(&IID_Second, "DictionaryTestBound", nullptr, nullptr, QORTypeOfClassInterface);
  QORMetaClass other(&IID_Second, "DictionaryTestOther", nullptr, nullptr, QORTypeOfClassInterface);
  // The factory test may already have entered this identifier through AddDictionary; that entry
  // creates no binding, so the lookup still finds nothing.
  EXPECT_EQ(QORFillDictionary::Lookup(IID_Second), nullptr);
  EXPECT_TRUE(QORFillDictionary::Register(IID_Second, &bound));
  EXPECT_TRUE(QORFillDictionary::Register(IID_Second, &bound));  // again: still true
  // The refused call must leave the first binding in place, which the final lookup confirms.
  EXPECT_FALSE(QORFillDictionary::Register(IID_Second, &other));
  EXPECT_FALSE(QORFillDictionary::Register(IID_First, nullptr));
  EXPECT_EQ(QORFillDictionary::Lookup(IID_Second), &bound);
}

// Readers take no lock: while writers enter new names (growing the table
// several times), enter one name again and again with one of two
// metaclasses, and bind identifiers, readers find either nothing yet or
// exactly what was entered, never a half-made entry. Under ThreadSanitizer
// this is the dictionary's race test.
TEST(DictionaryTest, ReadersRacingWritersFindNothingOrWhatWasEntered) {
  constexpr int kNames = 1500;
  constexpr int kWriters = 2;
  constexpr int kReaders = 4;
  struct Class {
    std::string name;
    GUID id;
    std::unique_ptr<QORMetaClass> metaClass;
  };
  // The dictionary borrows names, identifiers and metaclasses for good.
  static auto* const classes = new std::vector<Class>(kNames);
  // The vector already has its full size, so the addresses of the names and identifiers taken here
  // stay valid. Data1 runs from 0xD0000000 to 0xD00005DB, one value per class.
  for (int i = 0; i < kNames; ++i) {
    Class& c = (*classes)[i];
    c.name = "DictionaryRaceClass" + std::to_string(i);
    c.id = GUID{0xD0000000u + static_cast<std::uint32_t>(i), 0x0D1C, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
    c.metaClass.reset(
        new QORMetaClass(&c.id, c.name.c_str(), nullptr, nullptr, QORTypeOfClassInterface));
  }
  static QORMetaClass reboundA(&IID_First, "DictionaryRaceRebound", nullptr, nullptr,
                               QORTypeOfClassInterface);
  static QORMetaClass reboundB(&IID_First, "DictionaryRaceRebound", nullptr, nullptr,
                               QORTypeOfClassInterface);
  auto enterRebound = [](QORMetaClass* metaClass) {
    return AddDictionary(&IID_First, &CLSID_QORMetaClass, "DictionaryRaceRebound", "MetaObject",
                         nullptr, metaClass, nullptr, nullptr, 1, 0, 2, nullptr);
  };
  // Entered before any thread starts, so readers must find this name from their first lookup on.
  enterRebound(&reboundA);

  std::atomic<int> writing{kWriters};
  std::atomic<long> wrong{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      // Writers take alternate indices, so each class is entered by exactly one of them. With two
      // writers, the first sees only even indices and enters reboundB each time, the second enters
      // reboundA, and the shared name keeps switching between them.
      for (int i = w; i < kNames; i += kWriters) {
        Class& c = (*classes)[i];
        AddDictionary(&c.id, &CLSID_QORMetaClass, c.name.c_str(), "MetaObject", nullptr,
                      c.metaClass.get(), nullptr, nullptr, 1, 0, 2, nullptr);
        QORFillDictionary::Register(c.id, c.metaClass.get());
        enterRebound(i % 2 ? &reboundA : &reboundB);
      }
      // Comes after this writer's last entry. Readers loop until the count is zero, so a writer
      // that skipped this would keep them running forever.
      writing.fetch_sub(1);
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&, r] {
      // At least two rounds are made, even if the writers finish before this reader starts. Reader
      // 1 checks classes 1, 5, 9 and so on.
      for (int round = 0; writing.load() > 0 || round < 2; ++round) {
        for (int i = r; i < kNames; i += kReaders) {
          const Class& c = (*classes)[i];
          QORMetaClass* const byName = QueryMetaObject(c.name.c_str());
          QORMetaClass* const byId = QORFillDictionary::Lookup(c.id);
          QORMetaClass* const rebound = QueryMetaObject("DictionaryRaceRebound");
          // Each comparison adds 0 or 1. Null is accepted for the class's own name and identifier,
          // which may not be entered yet, but counts as wrong for the rebound name.
          wrong += (byName && byName != c.metaClass.get()) + (byId && byId != c.metaClass.get()) +
                   (rebound != &reboundA && rebound != &reboundB);
        }
      }
    });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  // With all writers joined, null is no longer acceptable: every class must be found both ways.
  for (const Class& c : *classes) {
    ASSERT_EQ(QueryMetaObject(c.name.c_str()), c.metaClass.get()) << c.name;
    ASSERT_EQ(QORFillDictionary::Lookup(c.id), c.metaClass.get()) << c.name;
    info_dic entry{};
    ASSERT_TRUE(QueryDictionary(c.name.c_str(), entry));
    // Compares addresses, not values: the record refers to the caller's identifier and holds no
    // copy.
    EXPECT_EQ(entry.id, &c.id);
  }
  // The one record handed out for a name holds what was entered last.
  const info_dic* const handedOut = enterRebound(&reboundB);
  // Read through the pointer only now that no writer is left, since entering the name again
  // changes this record in place.
  EXPECT_EQ(handedOut->object, &reboundB);
  EXPECT_EQ(enterRebound(&reboundA), handedOut);
  EXPECT_EQ(handedOut->object, &reboundA);
}

}  // namespace
