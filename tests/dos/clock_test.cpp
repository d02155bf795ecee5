// The date, the time of day and the clocks of DosQuerySysInfo.
#include <gtest/gtest.h>

#include <os2.h>

#include <ctime>

namespace {

TEST(Clock, DateAndTimeAreTheLocalOnes) {
  time_t before = time(nullptr);
  DATETIME dt{};
  ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
  time_t after = time(nullptr);
  tm local{};
  localtime_r(&after, &local);
  if (before == after) {
    EXPECT_EQ(dt.year, local.tm_year + 1900);
    EXPECT_EQ(dt.month, local.tm_mon + 1);
    EXPECT_EQ(dt.day, local.tm_mday);
    EXPECT_EQ(dt.hours, local.tm_hour);
    EXPECT_EQ(dt.minutes, local.tm_min);
    EXPECT_EQ(dt.seconds, local.tm_sec);
    EXPECT_EQ(dt.weekday, local.tm_wday);
    EXPECT_EQ(dt.timezone, -local.tm_gmtoff / 60);
  }
  EXPECT_LT(dt.hundredths, 100);
  EXPECT_EQ(DosGetDateTime(nullptr), ERROR_INVALID_PARAMETER);
}

TEST(Clock, SysInfoTellsTheTimeAndTheMachine) {
  ULONG v[QSV_NUMPROCESSORS - QSV_MS_COUNT + 1] = {};
  time_t now = time(nullptr);
  ASSERT_EQ(DosQuerySysInfo(QSV_MS_COUNT, QSV_NUMPROCESSORS, v, sizeof v), NO_ERROR);
  auto at = [&](ULONG index) { return v[index - QSV_MS_COUNT]; };
  const unsigned long long seconds = (static_cast<unsigned long long>(at(QSV_TIME_HIGH)) << 32) | at(QSV_TIME_LOW);
  EXPECT_LE(static_cast<long long>(seconds) - now, 2);
  EXPECT_GE(static_cast<long long>(seconds) - now, -2);
  EXPECT_GT(at(QSV_TOTPHYSMEM), 0u);
  EXPECT_LE(at(QSV_TOTAVAILMEM), at(QSV_TOTPHYSMEM));
  EXPECT_EQ(at(QSV_MAX_COMP_LENGTH), 255u);
  EXPECT_GE(at(QSV_NUMPROCESSORS), 1u);
}

}  // namespace
