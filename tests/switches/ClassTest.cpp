// QORNewDimActivation through its public declaration, linked as another
// module of the application links it.

#include "QORNewDimActivation.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Static operations without arguments; the queries answer a 32-bit int.
using Query = int (*)();
using Switch = void (*)();
static_assert(sizeof(int) == 4);
// The address of a static member function is a plain function pointer; for a non-static one
// decltype would give a pointer to member, and the build would stop here. A changed return type or
// an added parameter stops it too.
static_assert(std::is_same_v<decltype(&QORNewDimActivation::NoV4ContCreation), Query>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::IsNewDimActivated), Query>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::NoLdrLdcActivated), Query>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::Slope), Query>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::Depth), Query>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::ActivateNewDim), Switch>);
static_assert(std::is_same_v<decltype(&QORNewDimActivation::DeactivatedNewDim), Switch>);

// std::is_empty also rules out virtual functions and virtual bases, not just data members.
TEST(NewDimActivationClass, HasNoData) { EXPECT_TRUE(std::is_empty<QORNewDimActivation>::value); }

TEST(NewDimActivationClass, SpecialMembersDoNothing) {
  // The state at load depends on the environment, so the test compares before with after and
  // expects no fixed answer.
  const int before = QORNewDimActivation::IsNewDimActivated();
  auto* object = new QORNewDimActivation;
  QORNewDimActivation other;
  QORNewDimActivation& result = (*object = other);
  EXPECT_EQ(&result, object);
  delete object;
  EXPECT_EQ(QORNewDimActivation::IsNewDimActivated(), before);
}

}  // namespace
