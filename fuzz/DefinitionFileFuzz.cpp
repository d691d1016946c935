// Definition files: whatever a file holds, loading it gives the batch that reading all its keys gives,
// and the batch written out and read again is the same batch, written the same way. A batch made from
// the input (cells of any bytes but line breaks) also comes back as it was written.

#include "FuzzInput.h"
#include "batch/CellText.h"
#include "batch/DefinitionFile.h"
#include "batch/IniFile.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Tables are the same when they hold the same rows, or when both count as empty.
bool SameTable(const Table& a, const Table& b) {
    if (GridIsEmpty(a) || GridIsEmpty(b))
        return GridIsEmpty(a) && GridIsEmpty(b);
    if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount())
        return false;
    for (int row = 1; row < a.RowCount(); ++row)
        if (a.Row(row) != b.Row(row))
            return false;
    return true;
}

bool SameBatch(const BatchDefinition& a, const BatchDefinition& b) {
    return SameTable(a.Directories, b.Directories) && SameTable(a.FileTypes, b.FileTypes) &&
           SameTable(a.ExcludeFileTypes, b.ExcludeFileTypes) && SameTable(a.Strings, b.Strings) &&
           a.Options == b.Options;
}

std::string Written(const BatchDefinition& batch) {
    IniFile ini;
    WriteDefinition(batch, ini);
    const auto text = ini.Serialise();
    FUZZ_CHECK(text.has_value(), "a batch cannot be written");
    return *text;
}

BatchDefinition Read(const std::string& text) {
    BatchDefinition batch;
    ReadDefinition(IniFile::Parse(text), batch);
    return batch;
}

// Where this process puts the files it loads; removed when the process ends.
const std::string& ScratchFile() {
    static const struct Scratch {
        std::string Path;
        Scratch() {
            const char* base = std::getenv("TMPDIR");
            Path = std::string(base && *base ? base : "/tmp") + "/sorvane-fuzz-" + std::to_string(::getpid()) + ".ini";
        }
        ~Scratch() { ::unlink(Path.c_str()); }
    } scratch;
    return scratch.Path;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// A batch of up to four entries per table; find and replace texts are any bytes, put in cell form.
BatchDefinition BatchFrom(FuzzInput& input) {
    BatchDefinition batch;
    for (Table* table : {&batch.Directories, &batch.FileTypes, &batch.ExcludeFileTypes, &batch.Strings}) {
        std::vector<std::vector<std::string>> rows(input.Byte() % 5);
        for (auto& row : rows)
            for (int column = 0; column < table->ColCount(); ++column)
                row.push_back(table == &batch.Strings && column < 2 ? EncodeCellText(input.Text(24))
                                                                    : OneLine(input.Text(24)));
        table->SetDataRows(rows);
    }
    BatchOptions& options = batch.Options;
    const std::uint8_t flags = input.Byte();
    options.PreserveDateTime = flags & 1;
    options.SetArchiveAttribute = flags & 2;
    options.ShowFileList = flags & 4;
    options.PromptEachReplace = flags & 8;
    options.ShowFinalStats = flags & 16;
    options.BinaryFiles = input.Byte() % 4 - 1;
    options.ReadOnlyFiles = input.Byte() % 4 - 1;
    options.Backup = static_cast<BackupMode>(1 + input.Byte() % 3);
    options.BackupFolder = OneLine(input.Text(16));
    options.BackupPrefix = OneLine(input.Text(16));
    options.BackupSuffix = OneLine(input.Text(16));
    return batch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == 0xB7) {
        FuzzInput input(data + 1, size - 1);
        const BatchDefinition made = BatchFrom(input);
        FUZZ_CHECK(SameBatch(Read(Written(made)), made), "a batch read back from what it wrote differs");
        return 0;
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    const BatchDefinition read = Read(text);

    // Loading holds only the keys it reads: it must read the same batch as reading every key.
    {
        std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc) << text;
        BatchDefinition loaded;
        LoadDefinitionFile(loaded, ScratchFile());
        FUZZ_CHECK(SameBatch(loaded, read), "loading the file differs from reading all its keys");
    }

    const std::string first = Written(read);
    const BatchDefinition again = Read(first);
    FUZZ_CHECK(SameBatch(again, read), "a batch read back from what it wrote differs");
    FUZZ_CHECK(Written(again) == first, "writing the batch read back gives another file");
    return 0;
}
