// The run's rules, alone: which modules it takes, what the store answers
// and keeps, which cause the run exits with, what it warns of and counts.
// Folders, children and the store are fakes here; InstallationTest.cpp and
// the others run the real ones.

#include "InspectionRun.h"
#include "RunStatus.h"
#include "WriteOutcome.h"

#include "InspectFailure.h"
#include "RegistrationIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Codes by name in the tests' messages.
void PrintTo(ExitCode code, std::ostream* out) {
  *out << FactsOf(code).name << " (" << static_cast<int>(code) << ")";
}

namespace {

// A search path that holds what a test says.
class FakeSource : public ModuleSource {
public:
  SearchPathFiles files;
  std::map<std::string, FileVerdict::Kind> verdicts;  // by file; Module when missing

  SearchPathFiles Files() const override { return files; }
  std::string Find(const std::string& name) const override {
    for (const ListedFile& listed : files.files)
      if (listed.name == name && !listed.problem) return listed.file;
    throw InspectFailure(ExitCode::ModuleNotFound, "module '" + name + "' not found");
  }
  FileVerdict Verdict(const ListedFile& listed) const override {
    const auto found = verdicts.find(listed.file);
    const FileVerdict::Kind kind =
        found == verdicts.end() ? FileVerdict::Kind::Module : found->second;
    return {kind, kind == FileVerdict::Kind::Unreadable ? listed.file + " cannot be read" : ""};
  }
};

// Inspections that answer from a table, by file, and note what they did.
class FakeInspections : public Inspections {
public:
  std::map<std::string, InspectionResult> results;
  std::vector<std::string> inspected;
  unsigned jobs = 0;

  void Run(const std::vector<InspectionTarget>& targets, unsigned jobsAsked,
           const InspectionEvents& events) override {
    jobs = jobsAsked;
    for (std::size_t index = 0; index < targets.size(); ++index) {
      inspected.push_back(targets[index].file);
      events.started(index);
      const auto found = results.find(targets[index].file);
      if (found == results.end()) throw std::logic_error("no result for " + targets[index].file);
      events.done(index, found->second);
    }
  }
};

// A store that knows what a test says, reads of it what the run asks (as
// the real one: a verdict is a report without its tables), and notes what
// it is asked.
class FakeStore : public ResultStore {
public:
  std::map<std::string, Known> known;
  std::vector<std::string> asked;
  std::vector<Detail> details;  // of each Find
  std::vector<std::string> queries;
  std::vector<std::string> sectionsAsked;
  std::set<std::string> unshown;  // files whose sections it cannot give
  std::map<std::string, Known> kept;
  std::map<std::string, std::optional<FileIdentity>> keptAs;  // as inspected
  bool saved = false;
  bool saveFails = false;
  std::vector<std::string> warnings;

  void Find(const std::vector<std::string>& files, Detail detail, const Take& take) override {
    details.push_back(detail);
    for (std::size_t index = 0; index < files.size(); ++index) {
      asked.push_back(files[index]);
      const auto at = known.find(files[index]);
      if (at == known.end()) continue;
      Known read = at->second;
      if (read.report && detail == Detail::Verdict) {
        read.report->tables.clear();
        read.report->loadedWith.clear();
      }
      take(index, std::move(read));
    }
  }
  std::map<std::string, std::vector<RegistrationTable>> Registering(
      const std::string& query) override {
    queries.push_back(query);
    std::map<std::string, std::vector<RegistrationTable>> registering;
    for (const auto& [file, what] : known)
      if (what.report && !FindRegistrations({*what.report}, query).empty())
        registering[file] = what.report->tables;
    return registering;
  }
  std::optional<ModuleSection> Section(const std::string& file, ReportFormat format) override {
    sectionsAsked.push_back(file);
    if (unshown.count(file)) {
      warnings.push_back("cannot show " + file);
      return std::nullopt;
    }
    ModuleReport report = *known.at(file).report;
    report.cached = true;
    return WriteModuleSection(format, report);
  }
  void Keep(const std::string& file, const Known& what,
            const std::optional<FileIdentity>& inspected) override {
    kept[file] = what;
    keptAs[file] = inspected;
  }
  void Save() override {
    if (saveFails) throw std::runtime_error("no room");
    saved = true;
  }
  std::vector<std::string> TakeWarnings() override { return std::exchange(warnings, {}); }
};

std::string FileOf(const std::string& name) { return "/modules/lib" + name + ".so"; }

// A module that registers `interfaceName` under `identifier`, soundly.
ModuleReport Registering(const std::string& name, const std::string& interfaceName,
                         const std::string& identifier) {
  ModuleReport report;
  report.name = name;
  report.file = FileOf(name);
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_" + name;
  report.markerAnswer = 1;
  InterfaceBinding binding;
  binding.identifier = identifier;
  binding.name = interfaceName;
  binding.dictionaryBinds = true;
  binding.dictionaryFindsName = true;
  report.tables.push_back({3, {{1, true, {binding}}}});
  return report;
}

// A module of an interface and identifier of its own (names of one letter).
ModuleReport Sound(const std::string& name) {
  char identifier[40];
  std::snprintf(identifier, sizeof identifier, "5A3B1E%02X-4444-4555-8666-777788889900",
                static_cast<unsigned>(static_cast<unsigned char>(name.at(0))));
  return Registering(name, "QORI" + name, identifier);
}

// A module whose interface the dictionary does not find by its name.
ModuleReport NeverEntered(const std::string& name) {
  ModuleReport report = Sound(name);
  report.tables.front().entries.front().bindings.front().dictionaryFindsName = false;
  return report;
}

// A module whose entry binds nothing: not sound.
ModuleReport Unsound(const std::string& name) {
  ModuleReport report = Sound(name);
  report.tables.front().entries.front().bindings.clear();
  return report;
}

ModuleReport Failing(const std::string& name, ExitCode code) {
  ModuleReport report;
  report.name = name;
  report.file = FileOf(name);
  report.failure = ModuleFailure{code, FileOf(name) + ": " + FactsOf(code).label};
  return report;
}

InspectionResult Result(ModuleReport report) { return {std::move(report), false, std::nullopt}; }

InspectionResult NoMarker(const std::string& name) {
  return {Failing(name, ExitCode::NotAModule), true, std::nullopt};
}

// A search path of one folder that holds `modules`, each inspected as given.
struct World {
  FakeSource source;
  FakeInspections inspections;
  FakeStore store;

  explicit World(const std::vector<InspectionResult>& modules) {
    source.files.folders = {"/modules"};
    for (const InspectionResult& module : modules) {
      source.files.files.push_back({module.report.name, module.report.file, std::nullopt});
      inspections.results[module.report.file] = module;
    }
  }

  RunOutcome Run(const RunRequest& request,
                 const std::optional<Baseline>& baseline = std::nullopt) {
    return RunInspection(request, baseline, source, inspections, &store, RunProgress());
  }
};

RunRequest All(bool check = false) {
  RunRequest request;
  request.all = true;
  request.check = check;
  return request;
}

RunRequest Named(const std::vector<std::string>& names, bool check = false) {
  RunRequest request;
  for (const std::string& name : names)
    request.modules.push_back({ModuleRequest::Kind::Name, name});
  request.check = check;
  return request;
}

std::vector<ExitCode> FaultCodes(const RunOutcome& outcome) {
  std::vector<ExitCode> codes;
  for (const RunFault& fault : outcome.report.faults) codes.push_back(fault.code);
  return codes;
}

std::vector<std::string> NamesOf(const RunOutcome& outcome) {
  std::vector<std::string> names;
  for (const ModuleReport& module : outcome.report.modules) names.push_back(module.name);
  return names;
}

TEST(RunStatusTest, TheHighestRankWinsAndTheFirstAmongEquals) {
  using E = ExitCode;
  const struct {
    std::vector<E> causes;
    E status;
  } cases[] = {
      {{}, E::Success},
      {{E::Signalled}, E::Signalled},
      {{E::Signalled, E::TimedOut}, E::Signalled},
      {{E::TimedOut, E::Signalled}, E::TimedOut},
      // A fault of --check or --compare is never hidden by a failure.
      {{E::Signalled, E::RegisteredTwice}, E::RegisteredTwice},
      {{E::NotLoadable, E::NotSound, E::IdentifierConflict}, E::NotSound},
      {{E::ModuleNotFound, E::Unchecked}, E::Unchecked},
      {{E::Incompatible, E::NameConflict}, E::Incompatible},
      // The tool's own trouble above all.
      {{E::RegisteredTwice, E::Failed}, E::Failed},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const E cause : c.causes) trace += std::to_string(static_cast<int>(cause)) + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(RunStatus(c.causes), c.status);
  }
}

TEST(RunStatusTest, EveryCodeOfTheListIsRankedAndLabelled) {
  for (const ExitCodeFacts& facts : kExitCodes) {
    SCOPED_TRACE(facts.name);
    EXPECT_GE(facts.rank, 0);
    EXPECT_LE(facts.rank, 3);
    EXPECT_EQ(facts.rank == 0, facts.code == ExitCode::Success);
    EXPECT_NE(std::string(facts.label), "");
    EXPECT_NE(std::string(facts.text), "");
    // What a child may send is a failure of one module, which ranks 1, or
    // the tool's own; never a verdict of the parent's.
    if (facts.fromChild) {
      EXPECT_NE(facts.rank, 2);
    }
    // Only a module's own failure is kept.
    if (facts.cached) {
      EXPECT_EQ(facts.rank, 1);
    }
  }
}

// Which cause the run exits with, over whole runs: the faults found in
// modules, across them, and of the run itself.
TEST(RunTest, TheExitStatusNamesTheCauseOfTheHighestRank) {
  struct Case {
    const char* what;
    std::vector<InspectionResult> modules;
    RunRequest request;
    ExitCode status;
    std::vector<ExitCode> faults;  // in the order they are written
  };
  const std::string shared = "5A3B1F01-4444-4555-8666-777788889900";
  const Case cases[] = {
      {"all sound", {Result(Sound("A")), Result(Sound("B"))}, All(true), ExitCode::Success, {}},
      {"a crash among sound ones",
       {Result(Sound("A")), Result(Failing("B", ExitCode::Signalled))},
       All(true),
       ExitCode::Signalled,
       {ExitCode::Signalled}},
      {"a crash does not hide a collision",
       {Result(Failing("A", ExitCode::Signalled)), Result(Registering("B", "QORIAlpha", shared)),
        Result(Registering("C", "QORIAlpha", shared))},
       All(true),
       ExitCode::RegisteredTwice,
       {ExitCode::Signalled, ExitCode::RegisteredTwice}},
      {"nor an unsound module",
       {Result(Failing("A", ExitCode::TimedOut)), Result(Unsound("B"))},
       All(true),
       ExitCode::NotSound,
       {ExitCode::TimedOut, ExitCode::NotSound}},
      {"nor a name the dictionary does not find",
       {Result(Failing("A", ExitCode::Signalled)), Result(NeverEntered("B"))},
       All(true),
       ExitCode::NameNotInDictionary,
       {ExitCode::Signalled, ExitCode::NameNotInDictionary}},
      {"without --check, soundness and collisions are not asked",
       {Result(Unsound("A")), Result(Registering("B", "QORIAlpha", shared)),
        Result(Registering("C", "QORIAlpha", shared)), Result(NeverEntered("D"))},
       All(false),
       ExitCode::Success,
       {}},
      {"a file of no module is left out of --all",
       {Result(Sound("A")), NoMarker("B")},
       All(true),
       ExitCode::Success,
       {}},
      {"and named, it fails",
       {Result(Sound("A")), NoMarker("B")},
       Named({"A", "B"}, true),
       ExitCode::NotAModule,
       {ExitCode::NotAModule}},
      {"a name not found fails alone",
       {Result(Sound("A"))},
       Named({"Missing", "A"}, true),
       ExitCode::ModuleNotFound,
       {ExitCode::ModuleNotFound}},
      {"--check over no module at all",
       {NoMarker("A")},
       All(true),
       ExitCode::Unchecked,
       {ExitCode::Unchecked}},
      {"a listing of no module is no fault without --check", {}, All(false), ExitCode::Success, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world(c.modules);
    const RunOutcome outcome = world.Run(c.request);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(FaultCodes(outcome), c.faults);
    ASSERT_TRUE(outcome.report.summary);
    EXPECT_EQ(outcome.report.summary->status, c.status);
  }
}

TEST(RunTest, AFolderThatCannotBeReadIsAWarningAndFailsACheck) {
  // Named modules too are looked up on the path: one of the folder may be
  // the module that the application loads.
  {
    World named({Result(Sound("A"))});
    named.source.files.folders.insert(named.source.files.folders.begin(), "/closed");
    named.source.files.folderProblems.push_back({"/closed", "cannot be read: Permission denied"});
    EXPECT_EQ(named.Run(Named({"A"})).report.warnings,
              std::vector<std::string>{
                  "the folder /closed of the search path cannot be read: Permission denied"});
    EXPECT_EQ(named.Run(Named({"A"}, true)).status, ExitCode::Unchecked);
    // A file given is not looked up. It is taken as this system's absolute
    // form of its name (a drive on Windows), which the fakes must know too.
    const std::string absolute = std::filesystem::absolute(FileOf("A")).lexically_normal().string();
    named.inspections.results[absolute] = named.inspections.results.at(FileOf("A"));
    RunRequest given;
    given.modules.push_back({ModuleRequest::Kind::File, absolute});
    given.check = true;
    EXPECT_EQ(named.Run(given).status, ExitCode::Success);
  }
  World world({Result(Sound("A"))});
  world.source.files.folders.emplace_back("/typo");
  world.source.files.folderProblems.push_back({"/typo", "does not exist"});

  const RunOutcome listed = world.Run(All(false));
  EXPECT_EQ(listed.status, ExitCode::Success);
  EXPECT_EQ(listed.report.warnings,
            std::vector<std::string>{"the folder /typo of the search path does not exist"});
  EXPECT_EQ(NamesOf(listed), std::vector<std::string>{"A"});

  const RunOutcome checked = world.Run(All(true));
  EXPECT_EQ(checked.status, ExitCode::Unchecked);
  ASSERT_EQ(checked.report.faults.size(), 1u);
  EXPECT_EQ(checked.report.faults[0].message,
            "the folder /typo of the search path does not exist: --check cannot vouch for the "
            "modules it holds");
  EXPECT_EQ(NamesOf(checked), std::vector<std::string>{"A"});
  EXPECT_EQ(checked.report.summary->foldersNotRead, 1u);
}

TEST(RunTest, AnEntryThatIsNoModulesFileIsSkippedAndTheOthersReported) {
  World world({Result(Sound("A")), Result(Sound("C"))});
  world.source.files.files.insert(world.source.files.files.begin() + 1,
                                  {"B", FileOf("B"), std::string("is a directory")});
  const RunOutcome outcome = world.Run(All(true));
  EXPECT_EQ(outcome.status, ExitCode::Success);
  EXPECT_EQ(NamesOf(outcome), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(outcome.report.warnings,
            std::vector<std::string>{FileOf("B") + " is a directory; skipped"});
  EXPECT_EQ(world.inspections.inspected, (std::vector<std::string>{FileOf("A"), FileOf("C")}));
  EXPECT_EQ(outcome.report.summary->skipped, 1u);
}

// What the store keeps: a module's own result, which stays true while its
// files do; never a failure that something else may mend.
TEST(RunTest, TheStoreKeepsOnlyWhatStaysTrue) {
  const struct {
    ExitCode code;
    bool kept;
  } failures[] = {
      {ExitCode::NotAModule, true},      {ExitCode::RegistrationFailed, true},
      {ExitCode::Signalled, true},       {ExitCode::ExitedItself, true},
      {ExitCode::TimedOut, true},        {ExitCode::Misreported, true},
      {ExitCode::LimitReached, true},    {ExitCode::Failed, false},
      {ExitCode::ModuleNotFound, false}, {ExitCode::NotLoadable, false},
      {ExitCode::FileChanged, false},    {ExitCode::NoLayoutServices, false},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(FactsOf(failure.code).name);
    World world({Result(Failing("A", failure.code)), Result(Sound("B"))});
    world.Run(All());
    EXPECT_EQ(world.store.kept.count(FileOf("A")), failure.kept ? 1u : 0u);
    EXPECT_EQ(world.store.kept.count(FileOf("B")), 1u);
    EXPECT_TRUE(world.store.saved);
  }
  // A file of no module is kept as such. Each is kept as its inspection
  // found its file, which the store holds to what it noted before.
  World world({NoMarker("A"), Result(Sound("B"))});
  FileIdentity opened;
  opened.inode = 7;
  world.inspections.results[FileOf("A")].inspected = opened;
  opened.inode = 8;
  world.inspections.results[FileOf("B")].inspected = opened;
  world.Run(All());
  ASSERT_EQ(world.store.kept.count(FileOf("A")), 1u);
  EXPECT_FALSE(world.store.kept.at(FileOf("A")).report);
  ASSERT_TRUE(world.store.keptAs.at(FileOf("A")));
  EXPECT_EQ(world.store.keptAs.at(FileOf("A"))->inode, 7u);
  ASSERT_TRUE(world.store.keptAs.at(FileOf("B")));
  EXPECT_EQ(world.store.keptAs.at(FileOf("B"))->inode, 8u);
}

TEST(RunTest, WhatTheStoreKnowsIsServedMarkedAndNotInspectedAgain) {
  World world({Result(Sound("A")), Result(Sound("B")), NoMarker("C")});
  world.store.known[FileOf("A")] = ResultStore::Known{Sound("A")};
  ModuleReport crashed = Failing("B", ExitCode::Signalled);
  world.store.known[FileOf("B")] = ResultStore::Known{crashed};
  world.store.known[FileOf("C")] = ResultStore::Known{std::nullopt};

  const RunOutcome outcome = world.Run(All(true));
  EXPECT_TRUE(world.inspections.inspected.empty());
  EXPECT_EQ(NamesOf(outcome), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(outcome.report.modules[0].cached);
  EXPECT_TRUE(outcome.report.modules[1].cached);
  EXPECT_TRUE(world.store.kept.empty());  // nothing new
  ASSERT_EQ(outcome.report.faults.size(), 1u);
  EXPECT_EQ(outcome.report.faults[0].message,
            crashed.failure->message + " (from the result cache: --rescan inspects it again)");
  EXPECT_EQ(outcome.report.summary->cached, 2u);
  EXPECT_EQ(outcome.report.summary->notModules, 1u);

  // Named, a file known to be of no module is checked again, to say why.
  const RunOutcome named = world.Run(Named({"C"}));
  EXPECT_EQ(world.inspections.inspected, std::vector<std::string>{FileOf("C")});
  EXPECT_EQ(named.status, ExitCode::NotAModule);

  // --rescan asks the store, which notes each file as it is now, but uses
  // nothing of what it knows, and keeps what it finds.
  world.inspections.inspected.clear();
  RunRequest rescan = All();
  rescan.rescan = true;
  world.Run(rescan);
  EXPECT_EQ(world.inspections.inspected,
            (std::vector<std::string>{FileOf("A"), FileOf("B"), FileOf("C")}));
  EXPECT_EQ(world.store.kept.size(), 3u);
}

TEST(RunTest, AStoreThatCannotSaveIsAWarning) {
  World world({Result(Sound("A"))});
  world.store.saveFails = true;
  const RunOutcome outcome = world.Run(All(true));
  EXPECT_EQ(outcome.status, ExitCode::Success);
  EXPECT_EQ(outcome.report.warnings,
            std::vector<std::string>{"the result cache is not saved: no room"});
}

TEST(RunTest, TheBaselineOfAWholePathAnswersForEveryModuleOfIt) {
  Baseline baseline{"baseline.json", {Sound("A"), Sound("Gone")}};
  World world({Result(Sound("A"))});
  const RunOutcome all = world.Run(All(), baseline);
  EXPECT_EQ(all.status, ExitCode::Incompatible);
  ASSERT_EQ(all.report.faults.size(), 1u);
  EXPECT_EQ(all.report.faults[0].message,
            "module 'Gone' of the baseline baseline.json is not on the search path");
  ASSERT_TRUE(all.report.modules[0].comparison);
  EXPECT_TRUE(all.report.modules[0].comparison->Compatible());
  // Named modules are compared alone.
  EXPECT_EQ(world.Run(Named({"A"}), baseline).status, ExitCode::Success);
}

TEST(RunTest, FindCountsOnlyWhetherAnyoneRegistersUnlessChecked) {
  World world({Result(Sound("A")), Result(Failing("B", ExitCode::Signalled))});
  RunRequest find = All();
  find.find = "QORIA";
  const RunOutcome found = world.Run(find);
  EXPECT_EQ(found.status, ExitCode::Success);
  ASSERT_TRUE(found.found);
  ASSERT_EQ(found.found->registrations.size(), 1u);
  EXPECT_EQ(found.found->registrations[0].module, "A");
  // The failure is still named, and counted.
  EXPECT_EQ(FaultCodes(found), std::vector<ExitCode>{ExitCode::Signalled});
  ASSERT_TRUE(found.found->summary);
  EXPECT_EQ(found.found->summary->failures, (CodeCounts{{ExitCode::Signalled, 1}}));

  find.find = "QORINobody";
  EXPECT_EQ(world.Run(find).status, ExitCode::ModuleNotFound);
  find.find = "QORIA";
  find.check = true;
  EXPECT_EQ(world.Run(find).status, ExitCode::Signalled);
}

TEST(RunTest, TheSummaryCountsEachModuleOnce) {
  const std::string shared = "5A3B1F01-4444-4555-8666-777788889900";
  World world(
      {Result(Sound("A")), Result(Unsound("B")), Result(Failing("C", ExitCode::TimedOut)),
       Result(Failing("D", ExitCode::TimedOut)), Result(Failing("E", ExitCode::NotLoadable)),
       Result(Registering("F", "QORIAlpha", shared)), Result(Registering("G", "QORIAlpha", shared)),
       NoMarker("H"), Result(NeverEntered("I"))});
  const RunOutcome outcome = world.Run(All(true));
  const RunSummary& summary = *outcome.report.summary;
  EXPECT_EQ(summary.modules, 8u);
  EXPECT_EQ(summary.inspected, 5u);
  ASSERT_TRUE(summary.sound);
  EXPECT_EQ(*summary.sound, 3u);  // colliding modules are sound alone
  EXPECT_EQ(summary.failures, (CodeCounts{{ExitCode::NotLoadable, 1}, {ExitCode::TimedOut, 2}}));
  EXPECT_EQ(summary.collisions, (CodeCounts{{ExitCode::RegisteredTwice, 1}}));
  EXPECT_EQ(summary.notModules, 1u);
  EXPECT_EQ(summary.status, ExitCode::NotSound);
  EXPECT_EQ(outcome.report.collisions.size(), 1u);
}

TEST(RunTest, TheListingAsksEachFileAndWarnsOfWhatItCannotRead) {
  FakeSource source;
  source.files.folders = {"/modules", "/closed"};
  source.files.folderProblems = {{"/closed", "cannot be read: Permission denied"}};
  source.files.files = {{"A", FileOf("A"), std::nullopt},
                        {"B", FileOf("B"), std::nullopt},
                        {"C", FileOf("C"), std::string("is a dangling symbolic link")},
                        {"D", FileOf("D"), std::nullopt}};
  source.verdicts[FileOf("B")] = FileVerdict::Kind::NotAModule;
  source.verdicts[FileOf("D")] = FileVerdict::Kind::Unreadable;
  const ModuleList list = ListModules(source);
  ASSERT_EQ(list.modules.size(), 1u);
  EXPECT_EQ(list.modules[0].name, "A");
  EXPECT_EQ(
      list.warnings,
      (std::vector<std::string>{
          "the folder /closed of the search path cannot be read: Permission denied",
          FileOf("C") + " is a dangling symbolic link; skipped", FileOf("D") + " cannot be read"}));
  EXPECT_EQ(list.skipped, 1u);
  EXPECT_EQ(list.unreadable, 1u);
  EXPECT_EQ(list.foldersNotRead, 1u);
}

}  // namespace

namespace {

// What of the store's reports each kind of run reads: no more than it uses.
TEST(RunTest, TheRunReadsOfTheStoreNoMoreThanItUses) {
  using D = ResultStore::Detail;
  RunRequest find = All();
  find.find = "QORIA";
  RunRequest findChecked = find;
  findChecked.check = true;
  const struct {
    const char* what;
    RunRequest request;
    bool baseline;
    D detail;
    bool registering;  // asks the store who registers the query
  } cases[] = {
      {"a listing of reports", All(), false, D::Verdict, false},
      {"--check", All(true), false, D::Registrations, false},
      {"--find", find, false, D::Verdict, true},
      {"--find with --check", findChecked, false, D::Registrations, false},
      {"--compare", Named({"A"}), true, D::Whole, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world({Result(Sound("A"))});
    world.store.known[FileOf("A")] = ResultStore::Known{Sound("A")};
    const std::optional<Baseline> baseline =
        c.baseline ? std::optional<Baseline>(Baseline{"b.json", {Sound("A")}}) : std::nullopt;
    const RunOutcome outcome = world.Run(c.request, baseline);
    EXPECT_EQ(world.store.details, std::vector<D>{c.detail});
    EXPECT_EQ(world.store.queries.size(), c.registering ? 1u : 0u);
    EXPECT_TRUE(world.inspections.inspected.empty());
    ASSERT_EQ(outcome.sectionsKept.size(), 1u);
    EXPECT_EQ(outcome.sectionsKept[0], c.detail != D::Whole);
  }
}

// A warm --find answers from the registrations that the store finds among
// what it served, and from the reports of what it inspected, in the run's
// order.
TEST(RunTest, AWarmFindTakesTheRegistrationsThatAnswerIt) {
  const std::string shared = "5A3B1F01-4444-4555-8666-777788889900";
  World world({Result(Registering("A", "QORIAlpha", shared)), Result(Sound("B")),
               Result(Registering("C", "QORIAlpha", shared))});
  world.store.known[FileOf("A")] = ResultStore::Known{Registering("A", "QORIAlpha", shared)};
  world.store.known[FileOf("B")] = ResultStore::Known{Sound("B")};
  RunRequest find = All();
  find.find = "QORIAlpha";
  const RunOutcome outcome = world.Run(find);
  EXPECT_EQ(world.inspections.inspected, std::vector<std::string>{FileOf("C")});
  ASSERT_TRUE(outcome.found);
  std::vector<std::string> modules;
  for (const Registration& registration : outcome.found->registrations)
    modules.push_back(registration.module);
  EXPECT_EQ(modules, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(outcome.status, ExitCode::Success);
  EXPECT_EQ(outcome.found->summary->cached, 2u);
}

// What the run writes of a module the store served is the section the store
// keeps, and the whole report is the one written from every report whole.
TEST(RunTest, AServedModuleIsWrittenFromTheSectionItsStoreKeeps) {
  const std::string shared = "5A3B1F01-4444-4555-8666-777788889900";
  for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json}) {
    SCOPED_TRACE(format == ReportFormat::Text ? "text" : "JSON");
    World world({Result(Registering("A", "QORIAlpha", shared)),
                 Result(Registering("B", "QORIAlpha", shared)), Result(Unsound("C"))});
    world.store.known[FileOf("A")] = ResultStore::Known{Registering("A", "QORIAlpha", shared)};
    world.store.known[FileOf("C")] = ResultStore::Known{Unsound("C")};
    RunOutcome outcome = world.Run(All(true));
    InspectionReport whole = outcome.report;
    whole.modules[0] = Registering("A", "QORIAlpha", shared);
    whole.modules[0].cached = true;
    whole.modules[2] = Unsound("C");
    whole.modules[2].cached = true;
    std::string written;
    std::vector<std::string> warned;
    WriteOutcome(
        format, outcome, &world.store, [&](const std::string& piece) { written += piece; },
        [&](const std::string& line) { warned.push_back(line); });
    EXPECT_EQ(written, Render(format, whole));
    EXPECT_EQ(world.store.sectionsAsked, (std::vector<std::string>{FileOf("A"), FileOf("C")}));
    EXPECT_TRUE(warned.empty());
  }
}

// A section that the store cannot give leaves its module's place to a line
// that says so, and the warning is in the report's end.
TEST(RunTest, AKeptSectionThatCannotBeHadIsSaidInItsPlace) {
  World world({Result(Sound("A")), Result(Sound("B"))});
  world.store.known[FileOf("A")] = ResultStore::Known{Sound("A")};
  world.store.known[FileOf("B")] = ResultStore::Known{Sound("B")};
  world.store.unshown.insert(FileOf("A"));
  RunOutcome outcome = world.Run(All());
  std::string written;
  std::vector<std::string> warned;
  WriteOutcome(
      ReportFormat::Json, outcome, &world.store,
      [&](const std::string& piece) { written += piece; },
      [&](const std::string& line) { warned.push_back(line); });
  EXPECT_EQ(warned, std::vector<std::string>{"cannot show " + FileOf("A")});
  EXPECT_EQ(outcome.report.warnings, warned);
  ASSERT_TRUE(outcome.report.modules[0].failure);
  EXPECT_EQ(outcome.report.modules[0].failure->message,
            FileOf("A") +
                ": its report kept in the result cache cannot be shown; the next run inspects it "
                "again");
  InspectionReport expected = outcome.report;
  expected.modules[1] = Sound("B");
  expected.modules[1].cached = true;
  EXPECT_EQ(written, Render(ReportFormat::Json, expected));
}

}  // namespace
