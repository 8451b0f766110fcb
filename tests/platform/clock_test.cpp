#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace quenby {
namespace {

    TEST(SleepTest, AFakeSleepIsAskedInsteadOfWaiting)
    {
        std::vector<int> asked;
        SetFakeSleep([&](int ms) { asked.push_back(ms); });
        ASSERT_TRUE(SleepIsFake());
        const auto start = std::chrono::steady_clock::now();
        SleepMilliseconds(60000);
        SleepMilliseconds(100);
        const auto took = std::chrono::steady_clock::now() - start;
        SetFakeSleep({});
        EXPECT_EQ(asked, (std::vector<int> { 60000, 100 }));
        EXPECT_LT(took, std::chrono::seconds(5));
        EXPECT_FALSE(SleepIsFake());
    }

    TEST(SleepTest, ARealSleepWaitsAtLeastItsTime)
    {
        const auto start = std::chrono::steady_clock::now();
        SleepMilliseconds(30);
        SleepMilliseconds(0);
        SleepMilliseconds(-5);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    }

} // namespace
} // namespace quenby
