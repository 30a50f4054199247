/*
 * Feeds a fresh warning the overload flags of successive fetches and notes after each whether it
 * shows, so that a whole history is compared as one string of digits.
 */
#include "LevelWarning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct SWarningCase
{
    const char* pszName;
    std::vector<int> overloads; // flag of each successive fetch
    std::string shown;          // '1' where the warning shows after that fetch
};

class LevelWarning : public ::testing::TestWithParam<SWarningCase>
{
};

TEST_P(LevelWarning, ShowsFromTheSecondSuccessiveOverloadOn)
{
    // Made anew for each case, because the warning carries the run of overloads from one fetch to
    // the next.
    CLevelWarning warning;
    std::string shown;
    // For {1, 1, 1, 0, 1} this builds 01100: the clean fetch ends the run, so the last overload
    // counts as a first one.
    for (int nOverload : GetParam().overloads)
        shown += warning.Update(nOverload) ? '1' : '0';
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, LevelWarning,
    ::testing::Values(SWarningCase{"Clean", {0, 0, 0}, "000"},
                      SWarningCase{"OneOverloadNever", {1, 0, 1, 0}, "0000"},
                      SWarningCase{"TwoRunning", {1, 1}, "01"},
                      SWarningCase{"StaysWhileOverloaded", {1, 1, 1, 1}, "0111"},
                      SWarningCase{"GoneAtFirstCleanFetch", {1, 1, 1, 0, 1}, "01100"},
                      SWarningCase{"AnyNonZeroFlag", {2, -1}, "01"}),
    [](const ::testing::TestParamInfo<SWarningCase>& info) { return info.param.pszName; });

} // namespace
