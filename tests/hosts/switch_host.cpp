// Loads the Brenmod library in a process of its own, as the application
// does, and answers for its dimension switches.
//
//   switch_host [--library PATH] [STEP...]
//
// The library is opened with the system's loader alone, so that only its
// static initialisers run: the platform's registration never does. Then the steps
// run in order; with none, the host prints the answers once:
//
//   answers          prints "answers NoV4ContCreation=N IsNewDimActivated=N
//                    NoLdrLdcActivated=N Slope=N Depth=N"
//   activate         calls ActivateNewDim
//   deactivate       calls DeactivatedNewDim
//   setenv NAME VAL  sets NAME in the process environment
//   unsetenv NAME    removes NAME from the process environment
//   getenv NAME      prints "getenv NAME=VALUE", or "getenv NAME unset", as
//                    QORGetEnv reports it
//   events           prints the platform's event log since the library's load
//                    began, one "event OPERATION [DETAIL]" line per event
//   counts           prints "count OPERATION N" for every platform operation
//                    called since the library's load began
//   race             switches QOR_NEWDIM from several threads while others
//                    query it, and prints what the queries saw (see Race)
//
// Exits 0, or 2 with a message on standard error when the library or one of
// its operations cannot be found, or when a step is not understood.

#include "OperatingSystem.h"
#include "QOREnvironment.h"
#include "QORPlatformTesting.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Query = int (*)();
using Switch = void (*)();

// The operations of QORNewDimActivation, found by their exported names: a
// name that the library does not export under exactly this form is an error.
struct Switches {
  Query noV4ContCreation;
  Query isNewDimActivated;
  Query noLdrLdcActivated;
  Query slope;
  Query depth;
  Switch activateNewDim;
  Switch deactivatedNewDim;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "switch_host: %s\n", message.c_str());
  std::exit(2);
}

void* Find(void* library, const char* name) {
  void* address = FindLibrarySymbol(library, name);
  if (!address) Fail(std::string("no export ") + name);
  return address;
}

// Calls of each platform operation before the library's load began: the
// platform's own start-up is no part of what the library does at load.
long countsBeforeLoad[static_cast<int>(QORTesting::Operation::Count_)] = {};

Switches Load(const std::string& path) {
  for (int i = 0; i < static_cast<int>(QORTesting::Operation::Count_); ++i)
    countsBeforeLoad[i] = QORTesting::CallCount(static_cast<QORTesting::Operation>(i));
  QORTesting::ClearEvents();
  std::string error;
  void* library = OpenLibrary(path, error);
  if (!library) Fail(std::string("cannot load ") + path + ": " + error);
  Switches s;
  s.noV4ContCreation =
      reinterpret_cast<Query>(Find(library, "_ZN19QORNewDimActivation16NoV4ContCreationEv"));
  s.isNewDimActivated =
      reinterpret_cast<Query>(Find(library, "_ZN19QORNewDimActivation17IsNewDimActivatedEv"));
  s.noLdrLdcActivated =
      reinterpret_cast<Query>(Find(library, "_ZN19QORNewDimActivation17NoLdrLdcActivatedEv"));
  s.slope = reinterpret_cast<Query>(Find(library, "_ZN19QORNewDimActivation5SlopeEv"));
  s.depth = reinterpret_cast<Query>(Find(library, "_ZN19QORNewDimActivation5DepthEv"));
  s.activateNewDim =
      reinterpret_cast<Switch>(Find(library, "_ZN19QORNewDimActivation14ActivateNewDimEv"));
  s.deactivatedNewDim =
      reinterpret_cast<Switch>(Find(library, "_ZN19QORNewDimActivation17DeactivatedNewDimEv"));
  return s;
}

void PrintAnswers(const Switches& s) {
  std::printf(
      "answers NoV4ContCreation=%d IsNewDimActivated=%d NoLdrLdcActivated=%d Slope=%d Depth=%d\n",
      s.noV4ContCreation(), s.isNewDimActivated(), s.noLdrLdcActivated(), s.slope(), s.depth());
}

void PrintEvents() {
  for (const QORTesting::Event& event : QORTesting::Events())
    std::printf("event %s%s%s\n", QORTesting::OperationName(event.operation),
                event.detail.empty() ? "" : " ", event.detail.c_str());
}

void PrintCounts() {
  for (int i = 0; i < static_cast<int>(QORTesting::Operation::Count_); ++i) {
    const auto operation = static_cast<QORTesting::Operation>(i);
    if (const long count = QORTesting::CallCount(operation) - countsBeforeLoad[i])
      std::printf("count %s %ld\n", QORTesting::OperationName(operation), count);
  }
}

// What the querying threads of one round saw: how many answers of each value
// (index 4 for anything else), and how often an answer went back to 0 after
// the thread had already seen the switch on.
struct Seen {
  std::array<long, 5> answers{};
  long backToOff = 0;
  long backToOn = 0;  // likewise, on after off
};

// Runs `switchers` threads that each call `step(i)` for i in [0, rounds) while
// `queriers` threads query the switch as often, and sums what they saw.
template <typename Step>
Seen Round(const Switches& s, Step step) {
  constexpr int kSwitchers = 4;
  constexpr int kQueriers = 4;
  constexpr int kRounds = 20000;
  std::atomic<bool> go{false};
  std::vector<Seen> seen(kQueriers);
  std::vector<std::thread> threads;
  for (int t = 0; t < kSwitchers; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) step(t + i);
    });
  for (int t = 0; t < kQueriers; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      int previous = -1;
      for (int i = 0; i < kRounds; ++i) {
        const int answer = s.isNewDimActivated();
        ++seen[t].answers[answer >= 0 && answer <= 3 ? answer : 4];
        if (previous > 0 && answer == 0) ++seen[t].backToOff;
        if (previous == 0 && answer > 0) ++seen[t].backToOn;
        previous = answer;
      }
    });
  go.store(true);
  for (std::thread& thread : threads) thread.join();
  Seen total;
  for (const Seen& one : seen) {
    for (std::size_t i = 0; i < total.answers.size(); ++i) total.answers[i] += one.answers[i];
    total.backToOff += one.backToOff;
    total.backToOn += one.backToOn;
  }
  return total;
}

void PrintRound(const char* name, const Seen& seen, int after) {
  std::printf("race %s 0=%ld 1=%ld 2=%ld 3=%ld other=%ld backToOff=%ld backToOn=%ld after=%d\n",
              name, seen.answers[0], seen.answers[1], seen.answers[2], seen.answers[3],
              seen.answers[4], seen.backToOff, seen.backToOn, after);
}

// Race: three rounds, each followed by the answer once all threads are done.
//  - "mixed": the switching threads alternate ActivateNewDim and
//    DeactivatedNewDim; then one last ActivateNewDim.
//  - "on": from off, the switching threads only call ActivateNewDim, so a
//    querying thread that has seen the switch on never sees it off again.
//  - "off": from on, likewise with DeactivatedNewDim.
void Race(const Switches& s) {
  const Seen mixed = Round(s, [&](int i) {
    if (i % 2 == 0)
      s.activateNewDim();
    else
      s.deactivatedNewDim();
  });
  s.activateNewDim();
  PrintRound("mixed", mixed, s.isNewDimActivated());

  s.deactivatedNewDim();
  const Seen on = Round(s, [&](int) { s.activateNewDim(); });
  PrintRound("on", on, s.isNewDimActivated());

  const Seen off = Round(s, [&](int) { s.deactivatedNewDim(); });
  PrintRound("off", off, s.isNewDimActivated());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string library = BRENMOD_LIBRARY_PATH;
  std::size_t next = 0;
  if (args.size() >= 2 && args[0] == "--library") {
    library = args[1];
    next = 2;
  }
  const Switches s = Load(library);
  if (next == args.size()) args.push_back("answers");

  auto operand = [&](const std::string& step) -> const std::string& {
    if (next >= args.size()) Fail("step " + step + " needs an operand");
    return args[next++];
  };
  while (next < args.size()) {
    const std::string step = args[next++];
    if (step == "answers") {
      PrintAnswers(s);
    } else if (step == "activate") {
      s.activateNewDim();
    } else if (step == "deactivate") {
      s.deactivatedNewDim();
    } else if (step == "setenv") {
      const std::string name = operand(step);
      const std::string value = operand(step);
      SetEnvironmentValue(name, value);
    } else if (step == "unsetenv") {
      RemoveEnvironmentValue(operand(step));
    } else if (step == "getenv") {
      const std::string& name = operand(step);
      if (const char* value = QORGetEnv(name.c_str()))
        std::printf("getenv %s=%s\n", name.c_str(), value);
      else
        std::printf("getenv %s unset\n", name.c_str());
    } else if (step == "events") {
      PrintEvents();
    } else if (step == "counts") {
      PrintCounts();
    } else if (step == "race") {
      Race(s);
    } else {
      Fail("unknown step " + step);
    }
  }
  return 0;
}
