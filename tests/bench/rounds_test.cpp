// The benchmarks' interleaved rounds: every round runs each side once, the first side turning
// from round to round, and a verdict is the median of the rounds' ratios, which one slow round
// does not move.
#include "bench/clocks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BenchRounds, SidesTakeTurnsAndEveryRoundRunsEachOnce) {
    std::string order;
    const RoundsTimes t = InterleavedRounds(4, {[&] { order += 'a'; }, [&] { order += 'b'; }, [&] { order += 'c'; }});
    EXPECT_EQ(order, "abcbcacababc");
    ASSERT_EQ(t.times.size(), 3u);
    for (const auto &side : t.times) EXPECT_EQ(side.size(), 4u);
}

TEST(BenchRounds, VerdictIsTheMedianOfTheRoundsRatios) {
    RoundsTimes t;
    // Side 0 takes twice side 1's time in every round but one, where the machine stalled it.
    t.times = {{{2, 2}, {4, 4}, {60, 60}, {6, 6}, {2, 2}}, {{1, 1}, {2, 2}, {3, 3}, {3, 3}, {1, 1}}};
    EXPECT_DOUBLE_EQ(t.Ratio(0, 1).cpu, 2.0);
    EXPECT_DOUBLE_EQ(t.Ratio(1, 0).wall, 0.5);
    EXPECT_DOUBLE_EQ(t.Median(0).cpu, 4.0);
    EXPECT_DOUBLE_EQ(MedianOf({}), -1);
}

}  // namespace
