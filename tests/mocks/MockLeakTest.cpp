// A mock is deleted, and its expectations verified, only when its last
// reference goes: a reference that is never given back shows at exit as a
// leaked mock object.

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace {

constexpr char kLeakReport[] = "1 leaked mock object found at program exit";

TEST(MockReferences, AllGivenBackLeaveNoMockAtExit) {
  const ChildResult child = RunChild({MOCK_LEAK_HOST_PATH}, {}, ChildErrorStream::IntoOutput);
  EXPECT_EQ(child.exitCode, 0) << child.out;
  EXPECT_EQ(child.out.find("leaked"), std::string::npos) << child.out;
}

TEST(MockReferences, OneKeptShowsAsALeakedMockAtExit) {
  const ChildResult child =
      RunChild({MOCK_LEAK_HOST_PATH, "leak"}, {}, ChildErrorStream::IntoOutput);
  EXPECT_EQ(child.exitCode, 1) << child.out;
  EXPECT_NE(child.out.find(kLeakReport), std::string::npos) << child.out;
}

}  // namespace
