// First-use behaviour of the interfaces' class-level members. Every test
// runs in a process of its own, so each starts with no metaclass created.

#include "InterfaceCatalogue.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using QORTesting::Event;
using QORTesting::Operation;

// The text has the platform's own GUID format, so it can be compared directly with the identifiers
// in event details. The buffer has one char more than the text length, for the terminator.
std::string Text(const GUID& id) {
  char text[QORGUIDTextLength + 1];
  QORFormatGUID(id, text);
  return text;
}

// Dictionary entries made for `name`.
std::vector<Event> AddDictionaryEventsFor(const char* name) {
  std::vector<Event> events;
  // The name is matched with a space on each side, because it stands in the middle of the detail,
  // after two identifiers. Without the spaces a name that begins another would match both:
  // "QORIDftDittoVisu" is also found inside "QORIDftDittoVisuBase".
  for (Event& event : QORTesting::EventsOf(Operation::AddDictionary))
    if (event.detail.find(std::string(" ") + name + " ") != std::string::npos)
      events.push_back(std::move(event));
  return events;
}

TEST(InterfaceMetaClassTest, ClassIdIsTheExportedIdentifierAndCreatesNoMetaclass) {
  for (const InterfaceEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.name);
    // Addresses are compared here, so returning an equal copy of the identifier would not pass.
    // The value itself is checked against the listed text below.
    EXPECT_EQ(&entry.classId(), entry.exported);
    GUID expected{};
    ASSERT_TRUE(QORParseGUID(entry.identifier, expected));
    EXPECT_EQ(*entry.exported, expected);
    // A lookup by name must not create anything either; null here shows that ClassId left the
    // platform without a metaclass for this interface.
    EXPECT_EQ(QueryMetaObject(entry.name), nullptr);
    EXPECT_TRUE(AddDictionaryEventsFor(entry.name).empty());
  }
  for (const Event& event : QORTesting::EventsOf(Operation::MetaClassConstruct))
    EXPECT_EQ(event.detail, "QORBaseUnknown");  // the platform's own, and only it
}

TEST(InterfaceMetaClassTest, EachMetaclassDescribesItsInterface) {
  const std::string metaClassType = Text(CLSID_QORMetaClass);
  for (const InterfaceEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.name);
    // This is the first call for the interface, so ClassName creates the metaclass and the
    // MetaObject call after it has to find that same one.
    EXPECT_STREQ(entry.className(), entry.name);
    QORMetaClass* metaClass = entry.metaObject();
    ASSERT_NE(metaClass, nullptr);
    EXPECT_EQ(entry.metaObject(), metaClass);
    // A pointer comparison, unlike the text comparison above: both must hand out the same
    // characters.
    EXPECT_EQ(entry.className(), metaClass->GetName());  // the metaclass's own text
    EXPECT_EQ(metaClass->GetClassId(), entry.exported);
    EXPECT_EQ(metaClass->GetParent(), QORBaseUnknown::MetaObject());
    EXPECT_EQ(metaClass->GetSecondParent(), nullptr);
    EXPECT_EQ(static_cast<int>(metaClass->GetTypeOfClass()), 8);
    EXPECT_STREQ(metaClass->GetFWname(), "Brenframe");
    EXPECT_EQ(QueryMetaObject(entry.name), metaClass);
    info_dic dictionaryEntry{};
    ASSERT_TRUE(QueryDictionary(entry.name, dictionaryEntry));
    EXPECT_EQ(dictionaryEntry.name, metaClass->GetName()) << "one string for both, not a copy";

    const std::vector<Event> entered = AddDictionaryEventsFor(entry.name);
    // One entry, although ClassName and MetaObject have each been called more than once by now:
    // later calls take the cached metaclass and do not enter it again.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].detail, Text(*entry.exported) + " " + metaClassType + " " + entry.name +
                                     " MetaObject (null) object (null) (null) 1 0 2 (null)");
    EXPECT_EQ(entered[0].subject, metaClass);
    EXPECT_TRUE(entered[0].guardHeld);
  }
}

// The creation's platform calls, in their order: the dictionary entry comes
// before the framework name.
TEST(InterfaceMetaClassTest, CreationBuildsThenEntersThenNamesTheFramework) {
  // Creating the base's metaclass first keeps its own creation events out of the first interface's
  // list, which would otherwise not equal the four expected calls.
  QORBaseUnknown::MetaObject();
  const Operation creationCalls[] = {Operation::MetaClassNew, Operation::MetaClassConstruct,
                                     Operation::AddDictionary, Operation::SetFWname};
  for (const InterfaceEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.name);
    QORTesting::ClearEvents();
    QORMetaClass* const metaClass = entry.metaObject();
    std::vector<Operation> made;
    for (const Event& event : QORTesting::Events()) {
      made.push_back(event.operation);
      EXPECT_TRUE(event.guardHeld) << QORTesting::OperationName(event.operation);
      // The allocation event is left out of the subject check; the three calls after it must all
      // concern the metaclass that MetaObject returned.
      if (event.operation != Operation::MetaClassNew) {
        EXPECT_EQ(event.subject, metaClass);
      }
    }
    // Comparing the whole sequence also rules out a repeated or additional platform call, not just
    // a wrong order.
    EXPECT_EQ(made, std::vector<Operation>(std::begin(creationCalls), std::end(creationCalls)));
  }
}

// A thread that finds the metaclass in the cache, without the guard, sees it
// finished. The creator tells the reader only through a relaxed flag, so
// that nothing but the cache's release store and acquire load orders the
// reader's view: ThreadSanitizer reports a race on the fields otherwise.
TEST(InterfaceMetaClassTest, AThreadThatFindsTheMetaclassSeesItFinished) {
  QORBaseUnknown::MetaObject();
  // Together with the base's creation above, this leaves the interface's allocation as the one
  // that the count at the end can find.
  QORTesting::ClearEvents();
  std::atomic<bool> created{false};
  QORMetaClass* seen = nullptr;
  const char* name = nullptr;
  const char* framework = nullptr;
  std::thread reader([&] {
    while (!created.load(std::memory_order_relaxed)) std::this_thread::yield();
    // The three results are plain variables. The main thread reads them after joining the reader,
    // and the join is what orders those accesses.
    seen = QORIDrwPrintable::MetaObject();
    name = seen->GetName();
    framework = seen->GetFWname();
  });
  std::thread creator([&] {
    QORIDrwPrintable::MetaObject();
    created.store(true, std::memory_order_relaxed);
  });
  creator.join();
  reader.join();
  EXPECT_EQ(seen, QORIDrwPrintable::MetaObject());
  EXPECT_STREQ(name, "QORIDrwPrintable");
  EXPECT_STREQ(framework, "Brenframe");
  EXPECT_EQ(QORTesting::EventsOf(Operation::MetaClassNew).size(), 1u);
}

TEST(InterfaceMetaClassTest, RegistrationReusesTheMetaclassThatClassNameCreated) {
  for (const InterfaceEntry& entry : Catalogue()) entry.className();
  // The running total is taken before the events are cleared and compared after registration, so
  // it relies on ClearEvents leaving the call counts alone.
  const long created = QORTesting::CallCount(Operation::MetaClassNew);
  QORTesting::ClearEvents();

  // The result counts the interfaces, not the table's entries: the two null end marks add nothing
  // to it.
  EXPECT_EQ(QORModuleLoader::RunRegistrations(), static_cast<int>(kInterfaceCount));
  EXPECT_EQ(QORTesting::CallCount(Operation::MetaClassNew), created);
  EXPECT_TRUE(QORTesting::EventsOf(Operation::AddDictionary).empty());
  const std::vector<Event> registered = QORTesting::EventsOf(Operation::FillDictionaryRegister);
  ASSERT_EQ(registered.size(), kInterfaceCount);
  // Registrations must come in catalogue order, since event i is compared with entry i.
  for (std::size_t i = 0; i < registered.size(); ++i) {
    const InterfaceEntry& entry = Catalogue()[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(registered[i].detail, Text(*entry.exported));
    EXPECT_EQ(registered[i].subject, entry.metaObject());
    // Registration runs outside the guard, in contrast to the dictionary entry, which is made
    // during creation while the guard is held.
    EXPECT_FALSE(registered[i].guardHeld);
    EXPECT_EQ(QORFillDictionary::Lookup(*entry.exported), entry.metaObject());
  }
}

TEST(InterfaceMetaClassTest, ConcurrentFirstCallsCreateOneMetaclass) {
  QORBaseUnknown::MetaObject();
  QORTesting::ClearEvents();
  constexpr int kThreads = 8;
  // A start gate: each thread counts itself in and then spins until the count is zero, so no
  // thread makes its first call before all eight are running.
  std::atomic<int> waiting{kThreads};
  // Both vectors have their full size before any thread starts, and each thread writes only the
  // element at its own index, so they need no lock.
  std::vector<QORMetaClass*> seen(kThreads, nullptr);
  std::vector<const char*> names(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop changes it while the threads run. The rest
    // is captured by reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      // Half the threads come in through ClassName, which creates as well.
      if (i % 2)
        names[i] = QORISpecMemento::ClassName();
      else
        seen[i] = QORISpecMemento::MetaObject();
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Thread 0 has an even index and so came in through MetaObject; its result is the one that the
  // others are measured against. Odd threads hold a name, which must be that metaclass's own
  // pointer.
  for (int i = 0; i < kThreads; ++i) {
    if (i % 2)
      EXPECT_EQ(names[i], seen[0]->GetName());
    else
      EXPECT_EQ(seen[i], seen[0]);
  }
  EXPECT_STREQ(seen[0]->GetFWname(), "Brenframe");
  EXPECT_EQ(AddDictionaryEventsFor("QORISpecMemento").size(), 1u);
  EXPECT_EQ(QORTesting::EventsOf(Operation::MetaClassNew).size(), 1u);
}

struct CreationFault {
  Operation operation;
  bool memoryGivenBack;  // whether the failed creation freed its allocation
  const InterfaceEntry* entry;
};

// Each fault gets an interface of its own, because the successful retry fills that interface's
// cache and its creation could not be made to fail again.
TEST(InterfaceMetaClassTest, AFaultDuringCreationLeavesTheCacheEmptyForTheNextCall) {
  const auto& catalogue = Catalogue();
  // Memory is given back when the fault strikes between the allocation and the end of
  // construction. A failed allocation has nothing to free, and once the metaclass is built it is
  // kept.
  const CreationFault faults[] = {
      {Operation::MetaClassNew, false, &catalogue[0]},
      {Operation::BaseMetaObject, true, &catalogue[1]},
      {Operation::MetaClassConstruct, true, &catalogue[2]},
      {Operation::AddDictionary, false, &catalogue[3]},
      {Operation::SetFWname, false, &catalogue[4]},
  };
  // With the base's metaclass already made, the injected faults hit the interface's creation and
  // not the base's, and the retry's allocation count rises by exactly one.
  QORBaseUnknown::MetaObject();
  for (const CreationFault& fault : faults) {
    SCOPED_TRACE(std::string(fault.entry->name) + " with " +
                 QORTesting::OperationName(fault.operation));
    const long deletedBefore = QORTesting::CallCount(Operation::MetaClassDelete);
    QORTesting::InjectFault(fault.operation, 1);
    EXPECT_THROW(fault.entry->metaObject(), QORTesting::InjectedFault);
    // The exception must release the guard on its way out, as the retry below needs it again.
    EXPECT_TRUE(QORTesting::GuardIsFree());
    EXPECT_EQ(QORTesting::CallCount(Operation::MetaClassDelete) - deletedBefore,
              fault.memoryGivenBack ? 1 : 0);
    // A metaclass abandoned after it was built is kept, as the platform may
    // hold it; so does this test, which keeps leak checkers quiet about it.
    static auto* const abandoned = new std::vector<const void*>;  // never destroyed
    // The last construction event is the abandoned metaclass only until the retry constructs
    // another, so it has to be recorded here. A failed allocation constructed nothing and is
    // skipped.
    if (!fault.memoryGivenBack && fault.operation != Operation::MetaClassNew)
      abandoned->push_back(QORTesting::EventsOf(Operation::MetaClassConstruct).back().subject);

    const long createdBefore = QORTesting::CallCount(Operation::MetaClassNew);
    QORMetaClass* metaClass = fault.entry->metaObject();
    ASSERT_NE(metaClass, nullptr);
    // One more allocation shows that the retry built a new metaclass instead of finding the failed
    // one in the cache.
    EXPECT_EQ(QORTesting::CallCount(Operation::MetaClassNew), createdBefore + 1);
    EXPECT_STREQ(metaClass->GetFWname(), "Brenframe");
    EXPECT_EQ(QueryMetaObject(fault.entry->name), metaClass);
    EXPECT_EQ(fault.entry->metaObject(), metaClass);
  }
}

// An allocator may also yield null without raising. Built with the
// optimisation of each preset, the module must still see the null.
TEST(InterfaceMetaClassTest, ANullAllocationRaisesBadAllocAndLeavesTheCacheEmpty) {
  const InterfaceEntry& entry = Catalogue()[5];
  QORBaseUnknown::MetaObject();
  QORTesting::ClearEvents();
  // This kind of fault makes the allocation yield null instead of raising InjectedFault, so the
  // bad_alloc expected next has to come from the creation code's own check.
  QORTesting::InjectFault(Operation::MetaClassNew, 1, QORTesting::FaultKind::Fail);
  EXPECT_THROW(entry.metaObject(), std::bad_alloc);
  EXPECT_TRUE(QORTesting::GuardIsFree());
  // One attempt was made, and the loop below shows that creation stopped there, before anything
  // used the null pointer.
  EXPECT_EQ(QORTesting::EventsOf(Operation::MetaClassNew).size(), 1u);
  for (Operation unused :
       {Operation::MetaClassConstruct, Operation::AddDictionary, Operation::SetFWname})
    EXPECT_TRUE(QORTesting::EventsOf(unused).empty()) << QORTesting::OperationName(unused);
  EXPECT_EQ(QueryMetaObject(entry.name), nullptr);

  // Through ClassName as well, which creates in the same way.
  QORTesting::InjectFault(Operation::MetaClassNew, 1, QORTesting::FaultKind::Fail);
  EXPECT_THROW(entry.className(), std::bad_alloc);
  // Drops the events of both failed attempts, so that the count below sees just the allocation
  // that succeeds.
  QORTesting::ClearEvents();
  QORMetaClass* metaClass = entry.metaObject();
  ASSERT_NE(metaClass, nullptr);
  EXPECT_EQ(QORTesting::EventsOf(Operation::MetaClassNew).size(), 1u);
  EXPECT_STREQ(metaClass->GetName(), entry.name);
  EXPECT_STREQ(metaClass->GetFWname(), "Brenframe");
  EXPECT_EQ(QueryMetaObject(entry.name), metaClass);
}

}  // namespace
