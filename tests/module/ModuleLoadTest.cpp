// Loading the built module as the application does. The test binary does not
// link the module: every test loads it afresh, in a process of its own.

#include "InterfaceTable.h"
#include "OperatingSystem.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"

#include "QORPlatformTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using QORTesting::Operation;

// Pairs the handle that Unload needs with the loader's record of the module. If no record matches
// the library's file name, record stays value-initialised with a null module, which LoadBrenmod
// reports as a failure.
struct LoadedModule {
  void* handle = nullptr;
  QORModuleRecord record{};
};

// Loads the module through the platform, which also runs its registration.
LoadedModule LoadBrenmod() {
  LoadedModule loaded;
  std::string error;
  loaded.handle = QORModuleLoader::Load(BRENMOD_LIBRARY_PATH, error);
  // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value. After a failed load the caller goes on with a null handle.
  EXPECT_NE(loaded.handle, nullptr) << error;
  // Only the last path component is compared, so the directory in the record does not matter. If
  // several records match, the last one is kept.
  for (const QORModuleRecord& record : QORModuleLoader::Modules())
    if (std::filesystem::path(record.file).filename() == BRENMOD_LIBRARY_NAME)
      loaded.record = record;
  EXPECT_NE(loaded.record.module, nullptr);
  return loaded;
}

// Text that does not parse marks the test as failed but still returns an identifier, so callers
// need no check of their own.
GUID Parse(const char* text) {
  GUID id{};
  EXPECT_TRUE(QORParseGUID(text, id)) << text;
  return id;
}

TEST(ModuleLoadTest, TheModuleObjectIsBuiltOnceOverTheTable) {
  const LoadedModule loaded = LoadBrenmod();
  const QORModuleRecord& record = loaded.record;
  EXPECT_EQ(QORTesting::EventsOf(Operation::ModuleConstruct).size(), 1u);

  // last points at the closing null mark itself, not past it. With three interfaces the table has
  // five entries, last is first + 4, and the interfaces sit at 1 to 3.
  ASSERT_EQ(static_cast<std::size_t>(record.last - record.first), kTableEntries - 1);
  EXPECT_EQ(record.first[0], nullptr);
  EXPECT_EQ(record.last[0], nullptr);
  for (std::size_t i = 1; i <= kInterfaceCount; ++i)
    EXPECT_NE(record.first[i], nullptr) << "entry " << i;

  // The registration ran every entry once, in table order; each bound the
  // interface of its position to that interface's metaclass.
  EXPECT_TRUE(record.registered);
  ASSERT_EQ(record.registrations.size(), kInterfaceCount);
  for (std::size_t i = 0; i < kInterfaceCount; ++i) {
    const InterfaceFacts& expected = kInterfaceTable[i];
    const QORRegistrationRecord& entry = record.registrations[i];
    SCOPED_TRACE(expected.name);
    // registrations has no slot for the opening mark, so its element i belongs to table entry i +
    // 1.
    EXPECT_EQ(entry.function, record.first[i + 1]);
    EXPECT_EQ(entry.returned, record.module);
    ASSERT_EQ(entry.bindings.size(), 1u);
    EXPECT_EQ(entry.bindings[0].first, Parse(expected.identifier));
    ASSERT_NE(entry.bindings[0].second, nullptr);
    EXPECT_STREQ(entry.bindings[0].second->GetName(), expected.name);
    EXPECT_EQ(QORFillDictionary::Lookup(Parse(expected.identifier)), entry.bindings[0].second);
  }
}

TEST(ModuleLoadTest, EveryEntryReturnsTheModuleObjectAlsoWhenBindingFails) {
  const LoadedModule loaded = LoadBrenmod();
  const QORModuleRecord& record = loaded.record;
  // Both counts are taken after loading, so they include what the first registration created. An
  // increase seen later comes from running entries again.
  const long created = QORTesting::CallCount(Operation::MetaClassNew);
  const long entered = QORTesting::CallCount(Operation::AddDictionary);

  for (std::size_t i = 1; i <= kInterfaceCount; ++i) {
    SCOPED_TRACE(kInterfaceTable[i - 1].name);
    // Each entry is called once with a binding fault set and once after ClearFaults. Both calls
    // must return the module object, so the return value alone does not tell whether the binding
    // worked.
    QORTesting::InjectFault(Operation::FillDictionaryRegister, 1, QORTesting::FaultKind::Fail);
    EXPECT_EQ(record.first[i](), record.module);
    QORTesting::ClearFaults();
    EXPECT_EQ(record.first[i](), record.module);
  }

  // Running the table again binds again, and creates nothing new.
  QORTesting::ClearEvents();
  EXPECT_EQ(QORModuleLoader::RunRegistrationsOf(record.module), static_cast<int>(kInterfaceCount));
  // The events were cleared just before the rerun, so this list holds its bindings alone, in table
  // order.
  const auto registered = QORTesting::EventsOf(Operation::FillDictionaryRegister);
  ASSERT_EQ(registered.size(), kInterfaceCount);
  for (std::size_t i = 0; i < kInterfaceCount; ++i)
    EXPECT_EQ(registered[i].subject, record.registrations[i].bindings[0].second);
  EXPECT_EQ(QORTesting::CallCount(Operation::MetaClassNew), created);
  EXPECT_EQ(QORTesting::CallCount(Operation::AddDictionary), entered);
}

TEST(ModuleLoadTest, TheMarkerAnswersOneBeforeAndAfterRegistration) {
  // A plain load runs the module's initialisers but not its registration.
  std::string error;
  void* handle = OpenLibrary(BRENMOD_LIBRARY_PATH, error);
  ASSERT_NE(handle, nullptr) << error;
  using Marker = int (*)();
  auto marker =
      reinterpret_cast<Marker>(FindLibrarySymbol(handle, "ORVANTEC_VORTA_INTERNAL_Brenmod"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker(), 1);
  EXPECT_TRUE(QORTesting::EventsOf(Operation::RegistrationCall).empty());

  // The result counts the entries run, so it also shows that the plain load had left all of them
  // pending.
  EXPECT_EQ(QORModuleLoader::RunRegistrations(), static_cast<int>(kInterfaceCount));
  EXPECT_EQ(marker(), 1);
  EXPECT_EQ(marker(), 1);
  CloseLibrary(handle);
}

TEST(ModuleLoadTest, UnloadingRunsNoneOfTheModulesCode) {
  LoadedModule loaded = LoadBrenmod();
  const GUID first = Parse(kInterfaceTable[0].identifier);
  QORMetaClass* bound = QORFillDictionary::Lookup(first);
  ASSERT_NE(bound, nullptr);
  QORTesting::ClearEvents();

  EXPECT_TRUE(QORModuleLoader::Unload(loaded.handle));
  EXPECT_TRUE(QORTesting::Events().empty());  // no destructor, no unbinding
  // The platform keeps its bindings after the unload. Lookups by identifier and by name must both
  // return the pointer taken before it.
  EXPECT_EQ(QORFillDictionary::Lookup(first), bound);
  EXPECT_EQ(QueryMetaObject(kInterfaceTable[0].name), bound);
}

}  // namespace
