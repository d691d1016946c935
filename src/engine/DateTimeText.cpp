/*
 * Unpacks the bit fields of a DOS date-time, the date in the high 16 bits and the time in the low,
 * and prints them as text.
 */
#include "DateTimeText.h"

#include <cstdio>

std::string DateTimeText(std::uint32_t dosDateTime) {
    const unsigned date = dosDateTime >> 16;
    const unsigned time = dosDateTime & 0xFFFF;
    const unsigned year = 1980 + (date >> 9);
    const unsigned month = (date >> 5) & 0x0F;
    const unsigned day = date & 0x1F;
    const unsigned hour = time >> 11;
    const unsigned minute = (time >> 5) & 0x3F;
    // Seconds are stored in steps of two: a time of 0x48A4 holds 9, 5 and 4, printed as 9:05:08.
    const unsigned second = (time & 0x1F) * 2;

    char text[48];
    if (time == 0)
        std::snprintf(text, sizeof text, "%u/%u/%u", year, month, day);
    else
        std::snprintf(text, sizeof text, "%u/%u/%u %u:%02u:%02u", year, month, day, hour, minute, second);
    return text;
}
