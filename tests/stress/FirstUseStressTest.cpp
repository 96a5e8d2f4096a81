// Everything that happens once per process, done by many threads at once
// right after the module is loaded: the first MetaObject() and ClassName()
// of every interface, registration runs, the first reports (which read the
// development-stage flag), alongside service calls on shared documents and
// the QOR_NEWDIM switch being forced back and forth.

#include "InterfaceCatalogue.h"
#include "LoadServicesCases.h"
#include "OperatingSystem.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORModuleLoader.h"
#include "QORNewDimActivation.h"
#include "QORPlatformTesting.h"
#include "QORStandardOutputCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using QORTesting::Event;
using QORTesting::Operation;

constexpr int kThreads = 12;
constexpr int kRounds = 20;
constexpr std::size_t kInterfaces = kInterfaceCount;

// Events of `operation` about `subject`.
std::size_t EventsAbout(Operation operation, const void* subject) {
  std::size_t count = 0;
  for (const Event& event : QORTesting::EventsOf(operation)) count += event.subject == subject;
  return count;
}

// The module's file as the system loader names it when a program links it.
#if defined(_WIN32)
constexpr char kBrenmodFile[] = "Brenmod.dll";
#else
constexpr char kBrenmodFile[] = "libBrenmod.so";
#endif

const QORModuleRecord* BrenmodRecord(const std::vector<QORModuleRecord>& modules) {
  for (const QORModuleRecord& record : modules)
    if (record.file.find(kBrenmodFile) != std::string::npos) return &record;
  return nullptr;
}

// What the threads saw, gathered without locks.
struct Sightings {
  std::array<std::array<QORMetaClass*, kInterfaces>, kThreads> metaClasses{};
  std::atomic<int> wrongNames{0};
  std::atomic<int> splitMetaClasses{0};  // a thread saw two pointers for one interface
  std::atomic<int> registrationsRun{0};  // entries called by RunRegistrations
  std::atomic<int> tableRuns{0};         // RunRegistrationsOf calls
  std::atomic<int> shortTableRuns{0};    // ... that did not call every entry
  std::atomic<int> wrongServiceCalls{0};
  std::atomic<int> impossibleSwitchAnswers{0};
};

TEST(FirstUseStress, ManyThreadsAtOnceMakeOneOfEachFirstThingAndKeepEverythingWhole) {
  // Before any report, so the first one reads it; the abnormal-end log goes
  // to a file of the test's own.
  // Named after the process: other builds may run this test at the same time.
  const std::string abendLog =
      testing::TempDir() + "first_use_stress_abend-" + std::to_string(getpid()) + ".log";
  std::remove(abendLog.c_str());
  SetEnvironmentValue("QORDevelopmentStage", "TRUE");
  SetEnvironmentValue("QOR_ABEND_LOG", abendLog);
  // The environment of the module's load, which the switch captured.
  const int switchOn = std::getenv("QOR_NEW_PLUS_OLD") ? 3 : 1;
  const int switchOff = std::getenv("QOR_NEW_PLUS_OLD") ? 3 : 0;

  const std::vector<QORModuleRecord> modulesAtLoad = QORModuleLoader::Modules();
  const QORModuleRecord* const atLoad = BrenmodRecord(modulesAtLoad);
  ASSERT_NE(atLoad, nullptr);
  ASSERT_FALSE(atLoad->registered);
  const QOROMModule* const module = atLoad->module;
  const auto& catalogue = Catalogue();
  for (const InterfaceEntry& entry : catalogue)
    ASSERT_EQ(QueryMetaObject(entry.name), nullptr) << entry.name << " exists before the threads";

  auto flagReadings = [] {
    std::size_t readings = 0;
    for (const Event& event : QORTesting::EventsOf(Operation::GetEnv))
      readings += event.detail == "QORDevelopmentStage";
    return readings;
  };
  ASSERT_EQ(flagReadings(), 0u) << "a report before the threads";

  const PreparedCases prepared;
  const std::vector<std::vector<ULONG>> before = prepared.RefCounts();
  Sightings seen;
  std::atomic<int> arrived{0};

  auto interfaces = [&](int thread, int round) {
    for (std::size_t i = 0; i < kInterfaces; ++i) {
      const std::size_t at = (i + static_cast<std::size_t>(thread)) % kInterfaces;
      const InterfaceEntry& entry = catalogue[at];
      // Half the threads come in through ClassName(), half through MetaObject().
      if ((thread + round) % 2 == 0 && std::strcmp(entry.className(), entry.name) != 0)
        seen.wrongNames.fetch_add(1);
      QORMetaClass* const metaClass = entry.metaObject();
      QORMetaClass*& first = seen.metaClasses[thread][at];
      if (!first) first = metaClass;
      if (first != metaClass) seen.splitMetaClasses.fetch_add(1);
    }
  };
  auto registrations = [&](int round) {
    if (round == 0) seen.registrationsRun.fetch_add(QORModuleLoader::RunRegistrations());
    if (round % 5 == 0) {
      seen.tableRuns.fetch_add(1);
      if (QORModuleLoader::RunRegistrationsOf(module) != static_cast<int>(kInterfaces))
        seen.shortTableRuns.fetch_add(1);
    }
  };
  auto services = [&] { seen.wrongServiceCalls.fetch_add(prepared.CallEach()); };
  auto switches = [&](int thread, int round) {
    if (thread % 3 == 0) {
      if (round % 2 == 0)
        QORNewDimActivation::ActivateNewDim();
      else
        QORNewDimActivation::DeactivatedNewDim();
    }
    const int answer = QORNewDimActivation::IsNewDimActivated();
    if (answer != switchOn && answer != switchOff) seen.impossibleSwitchAnswers.fetch_add(1);
  };

  QORStandardOutputCapture capture;
  {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        arrived.fetch_add(1);
        while (arrived.load() < kThreads) std::this_thread::yield();
        // Each thread starts with a different one of the first things.
        for (int round = 0; round < kRounds; ++round) {
          for (int step = 0; step < 4; ++step) {
            switch ((thread + step) % 4) {
              case 0:
                interfaces(thread, round);
                break;
              case 1:
                registrations(round);
                break;
              case 2:
                services();
                break;
              case 3:
                switches(thread, round);
                break;
            }
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  const std::string output = capture.Stop();
  EXPECT_TRUE(QORTesting::GuardIsFree());

  // One metaclass per interface, seen by every thread, entered and named once.
  EXPECT_EQ(seen.wrongNames.load(), 0);
  EXPECT_EQ(seen.splitMetaClasses.load(), 0);
  for (std::size_t i = 0; i < kInterfaces; ++i) {
    const InterfaceEntry& entry = catalogue[i];
    SCOPED_TRACE(entry.name);
    QORMetaClass* const metaClass = entry.metaObject();
    for (int thread = 0; thread < kThreads; ++thread)
      EXPECT_EQ(seen.metaClasses[thread][i], metaClass) << "thread " << thread;
    std::size_t constructed = 0;
    for (const Event& event : QORTesting::EventsOf(Operation::MetaClassConstruct))
      constructed += event.detail == entry.name;
    EXPECT_EQ(constructed, 1u);
    EXPECT_EQ(EventsAbout(Operation::AddDictionary, metaClass), 1u);
    EXPECT_EQ(EventsAbout(Operation::SetFWname, metaClass), 1u);
    EXPECT_STREQ(metaClass->GetFWname(), "Brenframe");
    EXPECT_EQ(QORFillDictionary::Lookup(*entry.exported), metaClass);
    // Bound once by the first registration and once by every table run.
    EXPECT_EQ(EventsAbout(Operation::FillDictionaryRegister, metaClass),
              static_cast<std::size_t>(1 + seen.tableRuns.load()));
  }

  // RunRegistrations ran the table once among all its callers.
  EXPECT_EQ(seen.registrationsRun.load(), static_cast<int>(kInterfaces));
  EXPECT_EQ(seen.shortTableRuns.load(), 0);
  const std::vector<QORModuleRecord> modules = QORModuleLoader::Modules();
  const QORModuleRecord* const record = BrenmodRecord(modules);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->registered);
  ASSERT_EQ(record->registrations.size(), kInterfaces);
  for (const QORRegistrationRecord& registration : record->registrations)
    EXPECT_EQ(registration.returned, module);

  // The services answered as on one thread and gave back every reference.
  EXPECT_EQ(seen.wrongServiceCalls.load(), 0);
  EXPECT_EQ(prepared.RefCounts(), before);

  // The flag was read once; every line reached both outputs whole.
  EXPECT_EQ(flagReadings(), 1u);
  const std::size_t reports = prepared.Reports().size() * kThreads * kRounds;
  std::vector<std::string> strays;
  EXPECT_EQ(prepared.CountReportLines(output, strays), reports);
  EXPECT_TRUE(strays.empty()) << "on standard output: " << strays.front();
  std::ostringstream logged;
  logged << std::ifstream(abendLog).rdbuf();
  strays.clear();
  EXPECT_EQ(prepared.CountReportLines(logged.str(), strays), reports);
  EXPECT_TRUE(strays.empty()) << "in the abnormal-end log: " << strays.front();
  std::remove(abendLog.c_str());

  // The switch ends where the last forcing put it.
  EXPECT_EQ(seen.impossibleSwitchAnswers.load(), 0);
  QORNewDimActivation::ActivateNewDim();
  EXPECT_EQ(QORNewDimActivation::IsNewDimActivated(), switchOn);
  QORNewDimActivation::DeactivatedNewDim();
  EXPECT_EQ(QORNewDimActivation::IsNewDimActivated(), switchOff);
}

}  // namespace
