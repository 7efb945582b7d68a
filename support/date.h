// Calendar checks for mm/dd/yy subscription dates. Serials count days from
// 1 January 1899 (serial 0).
#pragma once

#include <cstdint>

namespace quorbis {

int IsLeapYear(int16_t year);  // 1 or 0; the year is taken as unsigned 16-bit

// Month 1..12 and day 1..32 only; a year below 100 means 1900 + year.
void DateToSerial(int16_t month, int16_t day, int16_t year, int32_t& serial);

// The date of a serial (0 or more).
void DATER2A(int16_t& month, int16_t& day, int16_t& year, int32_t serial);

// 0 when the date exists and its year lies in 1900..5000 (0..99 meaning
// 1900..1999), else -1. Stores the result in `invalid` and returns it.
int16_t CheckDate(int16_t month, int16_t day, int16_t year, int16_t& invalid);

}  // namespace quorbis
