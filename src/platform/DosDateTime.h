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
// Whether the local time of that moment is daylight-saving time: the DOS date-time cannot tell the two
// readings of the hour repeated when the clocks go back.
bool IsDaylightSavingTime(std::time_t time);

// The last-write time at two-second resolution (rounded down), local time, packed as a DOS date (high
// word) and time; nothing when the file is missing or its time lies outside 1980 to 2107.
std::optional<std::uint32_t> GetDosDateTime(const std::string& path);
// The seconds since the epoch that a DOS date-time stands for, in local time; in the hour repeated when
// the clocks go back, the daylight-saving flag tells which of the two is meant (without it, the system
// chooses).
std::time_t DosDateTimeToTime(std::uint32_t dosDateTime, std::optional<bool> daylightSaving = std::nullopt);
// The last-write time that a rewrite keeping the date gives back: the DOS date-time (two-second
// resolution, local time) with its daylight-saving flag kept through the round trip; a time that a DOS
// date cannot hold (before 1980, after 2107) is kept as it is, to the second. Nothing when missing.
std::optional<std::time_t> KeptModificationTime(const std::string& path);
// The same for a last-write time already known (from the open file).
std::time_t KeptModificationTimeOf(std::time_t time);
