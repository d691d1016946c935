#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// A time in seconds as a DOS date-time in local time (two-second resolution, rounded down); nothing
// outside the years a DOS date can hold (1980 to 2107).
std::optional<std::uint32_t> DosDateTimeFromTime(std::time_t time);
// The same, with times outside those years held at the first or last DOS date-time.
std::uint32_t DosDateTimeFromTimeClamped(std::time_t time);
