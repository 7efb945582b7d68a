// Calendar checks for mm/dd/yy subscription dates. Serials count days from
// 1 January 1899 (serial 0).
#pragma once

#include <cstdint>

namespace quorbis {

struct CalendarDate {
  int16_t month = 1;
  int16_t day = 1;
  int16_t year = 1899;
  bool operator==(const CalendarDate&) const = default;
};

bool IsLeapYear(int16_t year);  // the year is taken as unsigned 16-bit

// The serial of a date: month 1..12 and day 1..32 only; a year below 100
// means 1900 + year.
int32_t DateToSerial(int16_t month, int16_t day, int16_t year);

// The date of a serial (0 or more): whole years are taken off from 1899 on,
// then whole months by the month lengths of the year reached.
CalendarDate SerialToDate(int32_t serial);

// True when the date exists and its year lies in 1900..5000 (0..99 meaning
// 1900..1999). Decided by a round trip through the serial: a day the month
// does not have comes back as a day of the next month.
bool CheckDate(int16_t month, int16_t day, int16_t year);

}  // namespace quorbis
