// Switching QOR_NEWDIM on several threads while others query it:
// no data race (run under the tsan preset), and every answer one that the
// state allows.

#include "SwitchHost.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// One "race NAME 0=N 1=N ... after=N" line of switch_host, by field.
std::map<std::string, long> Fields(const std::string& line) {
  std::map<std::string, long> fields;
  std::istringstream stream(line);
  std::string word;
  stream >> word >> word;  // "race" and the round's name
  while (stream >> word) {
    const std::size_t equals = word.find('=');
    fields[word.substr(0, equals)] = std::stol(word.substr(equals + 1));
  }
  return fields;
}

constexpr long kAnswers = 4 * 20000;  // queriers times queries, in every round

std::map<std::string, std::map<std::string, long>> Race(const EnvironmentChanges& environment) {
  const ChildResult child = RunSwitchHost({"race"}, environment);
  EXPECT_EQ(child.exitCode, 0) << child.err;
  EXPECT_EQ(child.err.find("ThreadSanitizer"), std::string::npos) << child.err;
  std::map<std::string, std::map<std::string, long>> rounds;
  for (const std::string& line : LinesOf(child.out, "race")) {
    std::istringstream stream(line);
    std::string race, name;
    stream >> race >> name;
    rounds[name] = Fields(line);
  }
  return rounds;
}

void ExpectOffOrOn(const std::map<std::string, long>& round) {
  EXPECT_EQ(round.at("0") + round.at("1"), kAnswers);
  EXPECT_EQ(round.at("2"), 0);
  EXPECT_EQ(round.at("3"), 0);
  EXPECT_EQ(round.at("other"), 0);
}

void ExpectWithoutNewPlusOld(const EnvironmentChanges& environment) {
  auto rounds = Race(environment);
  ASSERT_EQ(rounds.size(), 3u);
  ExpectOffOrOn(rounds["mixed"]);
  EXPECT_EQ(rounds["mixed"]["after"], 1);
  // Only switched on: once a thread has seen it on, it never sees it off.
  ExpectOffOrOn(rounds["on"]);
  EXPECT_EQ(rounds["on"]["backToOff"], 0);
  EXPECT_EQ(rounds["on"]["after"], 1);
  // Only switched off: likewise the other way.
  ExpectOffOrOn(rounds["off"]);
  EXPECT_EQ(rounds["off"]["backToOn"], 0);
  EXPECT_EQ(rounds["off"]["after"], 0);
}

TEST(NewDimRace, NothingSet) { ExpectWithoutNewPlusOld(SwitchEnvironment({})); }

TEST(NewDimRace, NewDimSet) { ExpectWithoutNewPlusOld(SwitchEnvironment({{"QOR_NEWDIM", "1"}})); }

// QOR_NEW_PLUS_OLD set: every answer is 3, whatever the switching.
TEST(NewDimRace, NewPlusOldSet) {
  auto rounds = Race(SwitchEnvironment({{"QOR_NEW_PLUS_OLD", "1"}}));
  ASSERT_EQ(rounds.size(), 3u);
  for (const char* name : {"mixed", "on", "off"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(rounds[name]["3"], kAnswers);
    EXPECT_EQ(rounds[name]["after"], 3);
  }
}

}  // namespace
