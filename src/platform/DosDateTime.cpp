#include "DosDateTime.h"

#include "FileSystem.h"
#include "NativePath.h"

#include <sys/stat.h>

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;
constexpr std::uint32_t kFirstDosDateTime = (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
constexpr std::uint32_t kLastDosDateTime =
    ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);

std::optional<std::uint32_t> Pack(std::time_t time, bool clamp) {
    struct tm local {};
    if (!::localtime_r(&time, &local))
        return clamp ? std::optional<std::uint32_t>(time < 0 ? kFirstDosDateTime : kLastDosDateTime)
                     : std::nullopt;
    const int year = local.tm_year + 1900;
    if (year < kFirstYear)
        return clamp ? std::optional<std::uint32_t>(kFirstDosDateTime) : std::nullopt;
    if (year > kLastYear)
        return clamp ? std::optional<std::uint32_t>(kLastDosDateTime) : std::nullopt;
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    const std::uint32_t date =
        static_cast<std::uint32_t>((year - kFirstYear) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const std::uint32_t timeOfDay =
        static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
    return date << 16 | timeOfDay;
}

} // namespace

std::optional<std::uint32_t> DosDateTimeFromTime(std::time_t time) {
    return Pack(time, false);
}

std::uint32_t DosDateTimeFromTimeClamped(std::time_t time) {
    return *Pack(time, true);
}

bool IsDaylightSavingTime(std::time_t time) {
    struct tm local {};
    return ::localtime_r(&time, &local) && local.tm_isdst > 0;
}

std::optional<std::uint32_t> GetDosDateTime(const std::string& path) {
    struct stat status {};
    if (::stat(NativePath(path).c_str(), &status) != 0)
        return std::nullopt;
    return DosDateTimeFromTime(status.st_mtim.tv_sec);
}

std::time_t DosDateTimeToTime(std::uint32_t dosDateTime, std::optional<bool> daylightSaving) {
    const std::uint32_t date = dosDateTime >> 16;
    const std::uint32_t timeOfDay = dosDateTime & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>(date >> 9) + kFirstYear - 1900;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>(timeOfDay >> 11);
    local.tm_min = static_cast<int>((timeOfDay >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(timeOfDay & 0x1F) * 2;
    local.tm_isdst = daylightSaving ? (*daylightSaving ? 1 : 0) : -1;
    const std::time_t time = ::mktime(&local);
    // A flag that does not fit the date (the clocks changed at another time there) is the system's to give.
    if (daylightSaving && IsDaylightSavingTime(time) != *daylightSaving) {
        return DosDateTimeToTime(dosDateTime, std::nullopt);
    }
    return time;
}

std::optional<std::time_t> KeptModificationTime(const std::string& path) {
    struct stat status {};
    if (::stat(NativePath(path).c_str(), &status) != 0)
        return std::nullopt;
    return KeptModificationTimeOf(status.st_mtim.tv_sec);
}

std::time_t KeptModificationTimeOf(std::time_t time) {
    struct tm local {};
    if (!::localtime_r(&time, &local))
        return time;
    const int year = local.tm_year + 1900;
    if (year < kFirstYear || year > kLastYear)
        return time;
    // Clocks change on whole minutes, so the DOS date-time with its daylight-saving flag leads back to
    // the same second rounded down to an even one; worked out here without mktime, which reads the
    // zone's rules again on every call. A leap second takes the long way.
    if (local.tm_sec < 60)
        return time - (local.tm_sec & 1);
    return DosDateTimeToTime(*DosDateTimeFromTime(time), local.tm_isdst > 0);
}
