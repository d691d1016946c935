#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// A time in seconds as a DOS date-time in local time (two-second resolution, rounded down); nothing
// outside the years a DOS date can hold (1980 to 2107).
std::optional<std::uint32_t> DosDateTimeFromTime(std::time_t time);
// The same, with times outside those years held at the first or last DOS date-time.
std::uint32_t DosDateTimeFromTimeClamped(std::time_t time);

// The last-write time at two-second resolution (rounded down), local time, packed as a DOS date (high
// word) and time; nothing when the file is missing or its time lies outside 1980 to 2107.
std::optional<std::uint32_t> GetDosDateTime(const std::string& path);
// The seconds since the epoch that a DOS date-time stands for, in local time.
std::time_t DosDateTimeToTime(std::uint32_t dosDateTime);
