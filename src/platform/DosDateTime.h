#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// A time in seconds as a DOS date-time in local time (two-second resolution, rounded down); nothing
// outside the years a DOS date can hold (1980 to 2107).
std::optional<std::uint32_t> DosDateTimeFromTime(std::time_t time);
// The same, with times outside those years held at the first or last DOS date-time.
std::uint32_t DosDateTimeFromTimeClamped(std::time_t time);
// Whether the local time of that moment is daylight-saving time: the DOS date-time cannot tell the two
// readings of the hour repeated when the clocks go back.
bool IsDaylightSavingTime(std::time_t time);
