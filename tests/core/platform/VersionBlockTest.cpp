/*
 * Checks how a version record is found in a file and turned into text. Fixture files are assembled
 * from the program's embedded block with other version numbers, surrounded by filler, and handed
 * to FileVersionText, which gives an empty string when no acceptable record is found. The cases
 * cover the layout of the record, its 4-byte alignment, the rejection of implausible records, the
 * limits of the search and paths that cannot be read as files.
 */
#include "platform/VersionBlock.h"

#include "ScratchFolder.h"
#include "platform/ProgramPaths.h"
#include "platform/ProgramVersion.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture blocks are made from the program's own block at run time: a whole block spelt out here would
// be found in this test executable itself, in front of the real one.
std::string BlockWithFileVersion(unsigned major, unsigned minor, unsigned release, unsigned build) {
    std::string block(reinterpret_cast<const char*>(SorvaneVersionBlock.data()), SorvaneVersionBlock.size());
    // Stores a word with its low byte first, whatever the byte order of the machine: 0x00020001
    // becomes 01 00 02 00.
    auto putWord = [&block](std::size_t offset, std::uint32_t word) {
        for (std::size_t i = 0; i < 4; ++i)
            block[offset + i] = static_cast<char>(word >> (8 * i));
    };
    // Offsets 8 and 12 are words 2 and 3, the file version. The product version in words 4 and 5
    // keeps the program's numbers, so a reader that took the wrong pair would be noticed.
    putWord(8, MakeVersionWord(major, minor));
    putWord(12, MakeVersionWord(release, build));
    return block;
}

// Each byte is 7 more than the one before, modulo 256. The signature is stored as BD 04 EF FE, but
// here BD is followed by C4, so filler of any length cannot contain it by chance.
std::string Junk(std::size_t size) {
    std::string junk(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        junk[i] = static_cast<char>(i * 7 + 3);
    return junk;
}

TEST(VersionBlock, TheProgramsOwnFileCarriesTheProjectVersion) {
    // The version is spelt out here and in the word checks below, so these expectations have to
    // change together with the project's version.
    EXPECT_EQ(FileVersionText(ProgramFilePath()), "2.1.1.2");
    EXPECT_EQ(MajorVersion(), 2);
    EXPECT_EQ(MajorVersionText(), "2");
}

TEST(VersionBlock, TheEmbeddedBlockIsLaidOutAsTheFixedRecord) {
    // Read byte by byte as little-endian words; the expected bytes are not spelt out as one literal,
    // which would itself look like a block.
    auto word = [](std::size_t index) {
        std::uint32_t value = 0;
        // Goes from the highest byte down to the lowest, so the result is the same on any machine.
        for (std::size_t i = 4; i-- > 0;)
            value = (value << 8) | SorvaneVersionBlock[4 * index + i];
        return value;
    };
    EXPECT_EQ(word(0), 0xFEEF04BDu);
    EXPECT_EQ(word(1), 0x00010000u) << "structure version 1.0";
    EXPECT_EQ(word(2), 0x00020001u) << "file version 2.1";
    EXPECT_EQ(word(3), 0x00010002u) << "file version .1.2";
    EXPECT_EQ(word(4), 0x00020001u) << "product version 2.1";
    EXPECT_EQ(word(5), 0x00010002u) << "product version .1.2";
    EXPECT_EQ(word(9), 1u) << "an application";
    // The view ends exactly with the record, so it must be recognised without any byte after it.
    const std::string_view bytes(reinterpret_cast<const char*>(SorvaneVersionBlock.data()),
                                 kFixedFileInfoSize);
    EXPECT_TRUE(FindFixedFileInfo(bytes).has_value());
}

TEST(VersionBlock, IsFoundInAnyFileAtAnAlignedOffset) {
    ScratchFolder folder;
    // A block counts only at an offset divisible by 4. Filler of 2 or 6 bytes breaks that; in the
    // mixed row the second block begins at 2 + 52 + 2 = 56 and is found. The cut row keeps 51 of
    // the 52 bytes.
    const struct {
        const char* behaviour;
        std::string contents;
        std::string expected;
    } rows[] = {
        {"block at the start", BlockWithFileVersion(3, 14, 15, 9265), "3.14.15.9265"},
        {"block after junk", Junk(4096) + BlockWithFileVersion(1, 0, 0, 0), "1.0.0.0"},
        {"largest numbers", Junk(8) + BlockWithFileVersion(65535, 65535, 65535, 65535),
         "65535.65535.65535.65535"},
        {"the first of two blocks counts",
         BlockWithFileVersion(1, 2, 3, 4) + BlockWithFileVersion(5, 6, 7, 8), "1.2.3.4"},
        {"an unaligned block does not count", Junk(6) + BlockWithFileVersion(1, 2, 3, 4), ""},
        {"an unaligned block is passed over for an aligned one",
         Junk(2) + BlockWithFileVersion(9, 9, 9, 9) + Junk(2) + BlockWithFileVersion(4, 3, 2, 1), "4.3.2.1"},
        {"a block cut short at the end does not count",
         Junk(16) + BlockWithFileVersion(1, 2, 3, 4).substr(0, 51), ""},
        {"a file without a block", Junk(100000), ""},
        {"an empty file", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // Every row writes the same path; Write truncates it, so nothing of a longer earlier row
        // remains.
        EXPECT_EQ(FileVersionText(folder.Write("file", row.contents)), row.expected);
    }
}

TEST(VersionBlock, ASignatureWithoutASaneRecordDoesNotCount) {
    ScratchFolder folder;
    std::string wrongStructure = BlockWithFileVersion(7, 7, 7, 7);
    // Byte 6 lies in word 1, whose value 0x00010000 becomes 0x00020000.
    wrongStructure[6] = 2; // structure version 2.0
    std::string unknownType = BlockWithFileVersion(8, 8, 8, 8);
    // Byte 36 is the low byte of word 9, which holds 1 in the embedded block.
    unknownType[36] = 9; // a file type the record does not know
    EXPECT_EQ(FileVersionText(folder.Write("structure", wrongStructure)), "");
    EXPECT_EQ(FileVersionText(folder.Write("type", unknownType)), "");
    // A rejected record must not end the search: the two bad blocks take 104 bytes, and the good
    // one behind them still counts.
    EXPECT_EQ(FileVersionText(
                  folder.Write("both", wrongStructure + unknownType + BlockWithFileVersion(1, 1, 1, 1))),
              "1.1.1.1");
}

TEST(VersionBlock, IsFoundAcrossTheReadersChunksAndWithinItsLimit) {
    ScratchFolder folder;
    // The block at offset 1048556 has 20 bytes before the boundary and 32 after it, so a search
    // that treated each mebibyte by itself would miss it.
    const std::size_t mebibyte = 1 << 20;
    // The block begins 20 bytes before the first mebibyte ends.
    EXPECT_EQ(
        FileVersionText(folder.Write("straddling", Junk(mebibyte - 20) + BlockWithFileVersion(6, 5, 4, 3))),
        "6.5.4.3");

    // A sparse file: the reader looks only at the first 64 MiB.
    auto sparseWithBlockAt = [&](const std::string& name, off_t offset) {
        // Writing at a far offset leaves a hole before the block, so the file needs little disk
        // space and reads as zeros up to it.
        const std::string path = folder.Path(name);
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block = BlockWithFileVersion(2, 2, 2, 2);
        EXPECT_EQ(pwrite(descriptor, block.data(), block.size(), offset), static_cast<ssize_t>(block.size()));
        close(descriptor);
        return path;
    };
    const off_t limit = 64 * static_cast<off_t>(mebibyte);
    // The block occupies the last 52 bytes within the limit, from 67108812 to 67108863. The next
    // file has it one position too late, starting at 67108864.
    EXPECT_EQ(FileVersionText(sparseWithBlockAt("inside", limit - 52)), "2.2.2.2");
    EXPECT_EQ(FileVersionText(sparseWithBlockAt("beyond", limit)), "");
}

TEST(VersionBlock, UnreadableAndUnusualFilesGiveNoVersion) {
    ScratchFolder folder;
    EXPECT_EQ(FileVersionText(folder.Path("missing")), "");
    EXPECT_EQ(FileVersionText(folder.Path()), "") << "a folder";
    // The FIFO has no writer, so a plain blocking open for reading would stall the test here.
    const std::string fifo = folder.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(FileVersionText(fifo), "") << "a FIFO is neither opened for long nor read";
    EXPECT_EQ(FileVersionText(""), "");
}

} // namespace
