/*
 * Converts between calendar dates and day counts, and checks a date by converting it both ways.
 * Both directions share one leap-year rule and the base year 1899, so they must change together.
 * The conversions do not check their arguments; CheckDate does so before calling them.
 */
#include "support/date.h"

namespace quorbis {

namespace {

constexpr int MonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr int CommonMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int LeapMonthLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool Leap(unsigned year) { return (year % 4 == 0 && year % 100 > 0) || year % 400 == 0; }

}  // namespace

bool IsLeapYear(int16_t year) { return Leap(static_cast<uint16_t>(year)); }

int32_t DateToSerial(int16_t month, int16_t day, int16_t year) {
  unsigned fullYear = static_cast<uint16_t>(year);
  if (fullYear < 100) fullYear += 1900;
  int32_t serial = MonthStart[month - 1] + (day - 1);
  // MonthStart holds common-year offsets, so from March on a leap year adds a day.
  if (Leap(fullYear) && month > 2) serial += 1;
  for (unsigned y = fullYear - 1; y >= 1899 && y < fullYear; --y) serial += Leap(y) ? 366 : 365;
  return serial;
}

CalendarDate SerialToDate(int32_t serial) {
  int32_t rest = serial;
  int32_t y = 1899;
  // The last day of a leap year also enters here: 365 - 366 leaves -1, with y already one year on.
  while (rest >= 365) {
    rest -= Leap(static_cast<unsigned>(y)) ? 366 : 365;
    ++y;
  }
  if (rest < 0) {  // 31 December of a leap year
    return {12, 31, static_cast<int16_t>(y - 1)};
  }
  rest += 1;
  const int* lengths = Leap(static_cast<unsigned>(y)) ? LeapMonthLengths : CommonMonthLengths;
  int m = 0;
  while (lengths[m] < rest) rest -= lengths[m++];
  return {static_cast<int16_t>(m + 1), static_cast<int16_t>(rest), static_cast<int16_t>(y)};
}

bool CheckDate(int16_t month, int16_t day, int16_t year) {
  unsigned fullYear = static_cast<uint16_t>(year);
  if (fullYear <= 99) fullYear += 1900;
  const unsigned m = static_cast<uint16_t>(month);
  const unsigned d = static_cast<uint16_t>(day);
  // Negative arguments are large unsigned values by now and fail here, which keeps the MonthStart
  // index in range.
  if (m < 1 || m > 12 || d < 1 || d > 32 || fullYear < 1900 || fullYear > 5000) return false;
  // 30 February 1900 becomes serial 425, which comes back as 2 March.
  const CalendarDate back = SerialToDate(DateToSerial(
      static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(fullYear)));
  return static_cast<unsigned>(back.month) == m && static_cast<unsigned>(back.day) == d &&
         static_cast<uint16_t>(back.year) == fullYear;
}

}  // namespace quorbis
