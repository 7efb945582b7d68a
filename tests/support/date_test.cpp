/*
 * Pins the date helpers to fixed tables and to the calendar of std::chrono. Validation is tried
 * first on chosen cases and then in a sweep over years and month ends, while the conversions
 * between dates and day serials are checked around the turn from 1899 to 1900. Together the tests
 * fix 1 January 1899 as serial 0 and year 0 as another spelling of 1900.
 */
#include "support/date.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorbis {
namespace {

bool Check(int month, int day, int year) {
  return CheckDate(static_cast<int16_t>(month), static_cast<int16_t>(day),
                   static_cast<int16_t>(year));
}

TEST(CheckDate, AcceptsRealDatesFrom1900To5000) {
  struct Case {
    int month, day, year;
    bool valid;
  };
  // Years below 100 count from 1900, so 2/29/96 is the leap day of 1996, while 2/29/0 falls in
  // 1900 and is refused. Year 100 is neither a short year nor in range.
  const Case cases[] = {
      {2, 29, 0, false},    {2, 29, 96, true},   {2, 29, 2000, true},  {12, 31, 96, true},
      {12, 31, 99, true},   {4, 31, 95, false},  {1, 32, 95, false},   {0, 1, 95, false},
      {13, 1, 95, false},   {1, 0, 95, false},   {12, 31, 95, true},   {2, 30, 95, false},
      {1, 1, 100, false},   {1, 1, 1899, false}, {12, 31, 5000, true}, {1, 1, 5001, false},
      {1, 1, 1900, true},   {-1, 1, 95, false},  {1, -1, 95, false},   {1, 1, -1, false},
      {2, 29, 1900, false}, {2, 29, 2400, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Check(c.month, c.day, c.year), c.valid) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(CheckDate, AgreesWithTheCalendarOverTheWholeRange) {
  using namespace std::chrono;
  // The step of 37 reaches leap and common years, but 1900 is the only century year among them;
  // 2000 and 2400 are covered by the table above.
  for (int year = 1900; year <= 5000; year += 37) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 27; day <= 32; ++day) {
        const bool real = year_month_day{
            std::chrono::year{year}, std::chrono::month{unsigned(month)},
            std::chrono::day{unsigned(
                day)}}.ok();
        EXPECT_EQ(Check(month, day, year), real) << month << "/" << day << "/" << year;
      }
    }
  }
}

TEST(SerialToDate, TurnsSerialsIntoDates) {
  struct Case {
    int32_t serial;
    int month, day, year;
  };
  // 1899 has 365 days, so serial 365 opens 1900. February 28 comes 58 days later, at 423, and
  // March 1 follows directly at 424.
  const Case cases[] = {{0, 1, 1, 1899},
                        {364, 12, 31, 1899},
                        {365, 1, 1, 1900},
                        {423, 2, 28, 1900},
                        {424, 3, 1, 1900}};
  for (const auto& c : cases) {
    const CalendarDate date = SerialToDate(c.serial);
    EXPECT_EQ(date.month, c.month) << c.serial;
    EXPECT_EQ(date.day, c.day) << c.serial;
    EXPECT_EQ(date.year, c.year) << c.serial;
  }
}

TEST(DateToSerial, CountsDaysFrom1899) {
  EXPECT_EQ(DateToSerial(1, 1, 0), 365);
  EXPECT_EQ(DateToSerial(3, 1, 1900), 424);
  EXPECT_EQ(DateToSerial(1, 1, 1899), 0);
}

TEST(IsLeapYear, FollowsTheGregorianRule) {
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1995));
}

}  // namespace
}  // namespace quorbis
