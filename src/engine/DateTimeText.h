#pragma once

#include <cstdint>
#include <string>

// The date-and-time text of the file list: the short date, a space and the long time of a
// DOS date-time, the time left out when it is exactly midnight. The format is the one a Chinese
// desktop shows by default ("2026/12/22 9:05:08"), fixed so that lists sort and compare alike everywhere.
std::string DateTimeText(std::uint32_t dosDateTime);
