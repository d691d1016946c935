/*
 * Checks how file attributes and DOS date-times map onto permissions, names, extended attributes
 * and modification times. The attribute tests read a FileAttributes value, change its flags, write
 * it back and compare the mode bits on the disk. The date tests build their times with LocalTime,
 * so their results depend on the process's time zone; one test switches the zone and must put it
 * back for those that follow.
 */
#include "FileSystemFixture.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sys/xattr.h>

namespace {

TEST(FileAttributes, MapsPermissionsNamesAndKindsOfEntries) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("plain.txt"), "x");
    WriteBytes(folder.Path(".hidden"), "x");
    ::chmod(folder.Path("plain.txt").c_str(), 0444);
    ::mkdir(folder.Path("sub").c_str(), 0755);
    ::mkfifo(folder.Path("fifo").c_str(), 0644);

    const auto plain = GetFileAttributes(folder.Path("plain.txt"));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->ReadOnly);
    // Permissions 0444 make the file read-only and touch none of the other flags.
    EXPECT_FALSE(plain->Hidden || plain->System || plain->Folder);
    EXPECT_EQ(plain->Mode, 0444u);
    EXPECT_TRUE(GetFileAttributes(folder.Path(".hidden"))->Hidden);
    EXPECT_TRUE(GetFileAttributes(folder.Path("sub"))->Folder);
    // A folder is not a regular file, yet it does not count as System the way the fifo does.
    EXPECT_FALSE(GetFileAttributes(folder.Path("sub"))->System);
    EXPECT_TRUE(GetFileAttributes(folder.Path("fifo"))->System);
    EXPECT_FALSE(GetFileAttributes(folder.Path("missing")));
}

TEST(FileAttributes, LiftingReadOnlyAndPuttingBackRestoresTheExactMode) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "x");
    ::chmod(file.c_str(), 06551); // setuid, setgid, owner r-x: read-only
    const auto before = GetFileAttributes(file);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->ReadOnly);

    // Mode still says 06551 in this copy; the flag alone asks for the change.
    FileAttributes lifted = *before;
    lifted.ReadOnly = false;
    ASSERT_TRUE(SetFileAttributes(file, lifted));
    // Lifting adds the owner's write bit, 0200, and nothing else: 06551 becomes 06751. The set-id
    // bits have to survive.
    EXPECT_EQ(StatOf(file).st_mode & 07777, 06751u);
    EXPECT_FALSE(GetFileAttributes(file)->ReadOnly);

    ASSERT_TRUE(SetFileAttributes(file, *before));
    EXPECT_EQ(StatOf(file).st_mode & 07777, 06551u);
}

TEST(FileAttributes, ArchiveIsKeptAsAUserAttribute) {
    TemporaryFolder folder;
    if (!UserAttributesWorkIn(folder.Path()))
        GTEST_SKIP() << "no user extended attributes on this file system";
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "x");
    auto attributes = *GetFileAttributes(file);
    EXPECT_FALSE(attributes.Archive);

    attributes.Archive = true;
    attributes.ReadOnly = true; // the attribute is set before the write permission goes
    ASSERT_TRUE(SetFileAttributes(file, attributes));
    EXPECT_TRUE(GetFileAttributes(file)->Archive);
    // A null buffer of size zero asks for the length alone. Zero is accepted, since the presence
    // of the attribute is what counts.
    EXPECT_GE(::getxattr(file.c_str(), "user.sorvane.archive", nullptr, 0), 0);

    // As an unprivileged owner, clearing it while read-only must still work (write permission first).
    ::chown(file.c_str(), kUnprivilegedUser, kUnprivilegedGroup);
    ::chmod(folder.Path().c_str(), 0755);
    // Root passes permission checks, so a wrong order would go unnoticed in a root parent; the
    // final true makes such a child give up its rights. The folder was opened to 0755 because
    // mkdtemp creates it as 0700, which the other user could not enter.
    const int result = RunInChild(
        [&] {
            auto current = *GetFileAttributes(file);
            current.Archive = false;
            current.ReadOnly = false;
            if (!SetFileAttributes(file, current))
                return 1;
            // Making the file read-only again must not bring the archive mark back. The exit
            // status tells the steps apart: 1 if clearing failed, 2 if this one did.
            current.ReadOnly = true;
            return SetFileAttributes(file, current) && !GetFileAttributes(file)->Archive ? 0 : 2;
        },
        true);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(GetFileAttributes(file)->Archive);
    EXPECT_EQ(StatOf(file).st_mode & 0200, 0u);
}

TEST(FileAttributes, ArchiveOnAFifoIsSimplyNotKept) {
    TemporaryFolder folder;
    ::mkfifo(folder.Path("fifo").c_str(), 0644);
    auto attributes = *GetFileAttributes(folder.Path("fifo"));
    attributes.Archive = true;
    // Linux refuses user attributes on a fifo, but the call still reports success; the mark is
    // just absent when read back.
    EXPECT_TRUE(SetFileAttributes(folder.Path("fifo"), attributes));
    EXPECT_FALSE(GetFileAttributes(folder.Path("fifo"))->Archive);
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm local {};
    // struct tm counts years from 1900 and months from 0.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies. In an hour that occurs twice it may
    // choose either reading.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

void SetModificationTime(const std::string& path, std::time_t seconds, long nanoseconds) {
    // Access and modification time are set alike.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(DosDateTime, PacksLocalTimeRoundedDownToEvenSeconds) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "x");
    struct Case {
        const char* behaviour;
        std::time_t time;
        long nanoseconds;
        std::uint32_t dos;
        std::time_t back;
    };
    // The date is the upper half: years since 1980 from bit 9, the month from bit 5, then the day.
    // For 14 July 2023 that is 43, 7 and 14, or 0x56EE.
    const std::uint32_t july = ((2023 - 1980) << 9 | 7 << 5 | 14) << 16;
    // The lower half holds hours from bit 11, minutes from bit 5 and seconds divided by two.
    // 13:45:31 stores 15, so it comes back as 13:45:30, and nanoseconds never round it up. The
    // year 127 is unsigned because its bits reach the top of the 32-bit value, which would
    // overflow an int.
    const Case cases[] = {
        {"an even second stays", LocalTime(2023, 7, 14, 13, 45, 30), 0, july | (13 << 11 | 45 << 5 | 15),
         LocalTime(2023, 7, 14, 13, 45, 30)},
        {"an odd second goes down", LocalTime(2023, 7, 14, 13, 45, 31), 999999999, july | (13 << 11 | 45 << 5 | 15),
         LocalTime(2023, 7, 14, 13, 45, 30)},
        {"midnight", LocalTime(2023, 7, 14, 0, 0, 1), 0, july, LocalTime(2023, 7, 14, 0, 0, 0)},
        {"the first DOS day", LocalTime(1980, 1, 1, 0, 0, 0), 0, (1 << 5 | 1) << 16, LocalTime(1980, 1, 1, 0, 0, 0)},
        {"the last DOS second", LocalTime(2107, 12, 31, 23, 59, 59), 0,
         (127u << 9 | 12 << 5 | 31) << 16 | (23 << 11 | 59 << 5 | 29), LocalTime(2107, 12, 31, 23, 59, 58)},
    };
    for (const Case& c : cases) {
        SetModificationTime(file, c.time, c.nanoseconds);
        const auto dos = GetDosDateTime(file);
        ASSERT_TRUE(dos) << c.behaviour;
        EXPECT_EQ(*dos, c.dos) << c.behaviour;
        EXPECT_EQ(DosDateTimeToTime(*dos), c.back) << c.behaviour;
    }
}

// The time a rewrite keeping the date gives back, worked out from the time alone, is the full round trip
// through the DOS date-time and its daylight-saving flag, in a zone whose clocks change.
TEST(DosDateTime, AKeptTimeIsTheRoundTripWithItsDaylightSavingFlag) {
    const char* const saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate what getenv returned. The pointer is
    // afterwards used just to tell an unset variable from an empty one.
    const std::string savedZone = saved ? saved : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    const std::time_t repeatedHour = LocalTime(2023, 10, 29, 2, 30, 1); // either reading of 02:30
    // The neighbours an hour away cover both readings of 02:30: if mktime chose the summer one, an
    // hour later is the winter one, and the other way round.
    const struct {
        const char* behaviour;
        std::time_t time;
    } cases[] = {
        {"an odd second in summer", LocalTime(2023, 7, 14, 13, 45, 31)},
        {"an even second in winter", LocalTime(2023, 1, 14, 13, 45, 30)},
        {"one reading of the repeated hour", repeatedHour},
        {"an hour earlier", repeatedHour - 3600},
        {"an hour later", repeatedHour + 3600},
        {"the hour the clocks skip ends", LocalTime(2023, 3, 26, 3, 0, 1)},
        {"before 1980, kept to the second", LocalTime(1975, 5, 5, 5, 5, 5)},
        {"after 2107, kept to the second", LocalTime(2110, 5, 5, 5, 5, 5)},
    };
    for (const auto& c : cases) {
        const auto dos = DosDateTimeFromTime(c.time);
        // Both readings of 02:30 pack to the same DOS value, so the flag has to decide between
        // them. A time outside the DOS years has no packed value and is expected back unchanged,
        // odd second included.
        const std::time_t roundTrip = dos ? DosDateTimeToTime(*dos, IsDaylightSavingTime(c.time)) : c.time;
        EXPECT_EQ(KeptModificationTimeOf(c.time), roundTrip) << c.behaviour;
        // Rounding loses one second at most; a time put an hour too early would give a difference
        // of about 3600.
        EXPECT_LE(c.time - KeptModificationTimeOf(c.time), 1) << c.behaviour;
    }
    // A variable that was unset must be removed again, as an empty TZ is not the same as none.
    if (saved)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(DosDateTime, GivesNothingOutsideTheYearsItCanHold) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "x");
    // This is the last even second before the first DOS day, so the limit is tested right at its
    // edge.
    SetModificationTime(file, LocalTime(1979, 12, 31, 23, 59, 58), 0);
    EXPECT_FALSE(GetDosDateTime(file));
    // Zero is the start of 1970 in UTC, which is before 1980 in every zone.
    SetModificationTime(file, 0, 0);
    EXPECT_FALSE(GetDosDateTime(file));
    EXPECT_FALSE(GetDosDateTime(folder.Path("missing")));
}

} // namespace
