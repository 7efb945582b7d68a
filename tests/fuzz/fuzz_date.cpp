// Date validation against the C++ calendar. Input: month, day and year as
// unsigned 16-bit little-endian values, then a 32-bit serial; missing bytes
// count as 0.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "invariant.h"
#include "support/date.h"

namespace {

namespace chrono = std::chrono;

constexpr chrono::sys_days SerialZero = chrono::year{1899} / chrono::January / 1;
constexpr chrono::sys_days LastDate = chrono::year{5000} / chrono::December / 31;

// Valid: the date exists and its year, 0..99 meaning 1900..1999, is 1900..5000.
bool ModelValid(unsigned month, unsigned day, unsigned year) {
  if (year <= 99) year += 1900;
  if (year < 1900 || year > 5000 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  return chrono::year_month_day{chrono::year(static_cast<int>(year)), chrono::month(month),
                                chrono::day(day)}
      .ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto byte = [&](size_t k) -> uint32_t { return k < size ? data[k] : 0; };
  auto u16 = [&](size_t k) { return static_cast<uint16_t>(byte(k) | byte(k + 1) << 8); };
  const uint16_t month = u16(0), day = u16(2), year = u16(4);
  const uint32_t serialBits = byte(6) | byte(7) << 8 | byte(8) << 16 | byte(9) << 24;

  const bool valid = quorbis::CheckDate(static_cast<int16_t>(month), static_cast<int16_t>(day),
                                        static_cast<int16_t>(year));
  FUZZ_REQUIRE(valid == ModelValid(month, day, year));

  if (valid) {
    // A valid date's serial counts the days since 1 January 1899.
    const unsigned fullYear = year <= 99 ? year + 1900u : year;
    const chrono::sys_days date =
        chrono::year(static_cast<int>(fullYear)) / chrono::month(month) / chrono::day(day);
    const int32_t serial = quorbis::DateToSerial(
        static_cast<int16_t>(month), static_cast<int16_t>(day), static_cast<int16_t>(fullYear));
    FUZZ_REQUIRE(serial == (date - SerialZero).count());
  }

  // Any serial from 1 January 1899 to 31 December 5000 gives the calendar's date.
  const int32_t serial = static_cast<int32_t>(serialBits % ((LastDate - SerialZero).count() + 1));
  const quorbis::CalendarDate date = quorbis::SerialToDate(serial);
  const chrono::year_month_day expected{SerialZero + chrono::days(serial)};
  FUZZ_REQUIRE(date.year == static_cast<int>(expected.year()) &&
               date.month == static_cast<int>(unsigned(expected.month())) &&
               date.day == static_cast<int>(unsigned(expected.day())));

  if (year <= static_cast<unsigned>(int{chrono::year::max()})) {
    FUZZ_REQUIRE(quorbis::IsLeapYear(static_cast<int16_t>(year)) ==
                 chrono::year(static_cast<int>(year)).is_leap());
  }
  return 0;
}
