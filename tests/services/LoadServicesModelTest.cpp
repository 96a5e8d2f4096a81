// The load-services fuzzer's reference model, written apart from the
// services, against the case table: for every case it must work out the
// result, the report lines and the out-parameter, so that what the fuzzer
// checks on any document is what the table checks on its own.

#include "LoadServicesCases.h"
#include "LoadServicesModel.h"
#include "LoadServicesPlan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LoadServicesModel : public testing::TestWithParam<Case> {};

TEST_P(LoadServicesModel, WorksOutWhatTheCaseGives) {
  const Case& c = GetParam();
  Situation s;
  Plan plan;
  plan.argument = c.arrange(s);
  plan.document = s.document;
  plan.call = c.call;

  const Expectation expected = ExpectedOutcome(plan);
  EXPECT_FALSE(expected.nullHandleError);
  EXPECT_EQ(expected.result, c.result);
  EXPECT_EQ(expected.reports, c.report ? c.report : "");
  EXPECT_EQ(expected.out, c.out);
  if (c.out == Out::Expected) {
    EXPECT_EQ(expected.outComponent, s.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadServicesModel, testing::ValuesIn(LoadServicesCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST(LoadServicesModel, AFeatureWithoutOwnerRaisesTheNullHandleErrorInTheLoadState) {
  Plan plan;
  plan.document = QORLayoutSceneDescription();
  plan.document[QORLayoutScene::Feature].owner = kNone;
  plan.argument = QORLayoutScene::Feature;
  plan.call = kLoadStateQuery;
  EXPECT_TRUE(ExpectedOutcome(plan).nullHandleError);
}

}  // namespace
