#include "DefinitionFile.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view OptionsSection = "Options";

constexpr std::string_view CellKeyPrefix = "Value";

std::string CellKey(long long number) {
    return std::string(CellKeyPrefix) + std::to_string(number);
}

// The number of a cell key: "Value" (any letter case, as every name) and a decimal number from 1,
// without leading zeros, as the rule writes it. Nothing for any other key and for numbers that no
// cell of a table can have (entries and GridHeight stay below 2^31, so cells below 2^62).
std::optional<long long> CellNumberOf(std::string_view name) {
    if (name.size() <= CellKeyPrefix.size() || name.size() > CellKeyPrefix.size() + 19)
        return std::nullopt;
    // The prefix is letters only, for which setting bit 5 folds the case.
    for (std::size_t i = 0; i < CellKeyPrefix.size(); ++i)
        if ((name[i] | 0x20) != (CellKeyPrefix[i] | 0x20))
            return std::nullopt;
    const std::string_view digits = name.substr(CellKeyPrefix.size());
    if (digits.front() == '0')
        return std::nullopt;
    unsigned long long number = 0;
    for (const char d : digits) {
        if (d < '0' || d > '9')
            return std::nullopt;
        number = number * 10 + static_cast<unsigned>(d - '0');
    }
    if (number >= (1ull << 62))
        return std::nullopt;
    return static_cast<long long>(number);
}

// Names compare as the INI file compares them, the ASCII letters' case ignored.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] >= 'A' && a[i] <= 'Z' ? a[i] | 0x20 : a[i]) != (b[i] >= 'A' && b[i] <= 'Z' ? b[i] | 0x20 : b[i]))
            return false;
    return true;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view known) { return SameName(name, known); });
}

// The keys that loading reads: a file's other keys and sections are never held in memory, so that a
// file of millions of them costs no more than one without them.
bool IsDefinitionKey(std::string_view section, std::string_view key) {
    if (SameName(section, OptionsSection))
        return IsOneOf(key, {"PreserveDateTime", "BinaryFiles", "ReadOnlyFiles", "SetArchiveAttribute", "Backup",
                             "BackupFolder", "BackupPrefix", "BackupSuffix", "ShowFileList", "PromptEachReplace",
                             "ShowFinalStats", "UseIgnoreFiles", "BinaryTest", "FileEncoding"});
    if (!IsOneOf(section, {"Directories", "FileTypes", "ExcludeFileTypes", "Strings"}))
        return false;
    return IsOneOf(key, {"GridWidth", "GridHeight"}) || CellNumberOf(key).has_value();
}

// The two file modes: above the last choice means the last choice, below 0 means no choice.
int FileModeChoice(int value) {
    return std::clamp(value, -1, 2);
}

} // namespace

// Cells are numbered r × GridHeight + c + 1 (entry r, column c, from 0), which other programs that
// read this format rely on. That numbers two cells alike when a table has at least two entries but
// fewer entries than columns (of ours, only a strings table of two pairs). Such a table is written as
// if it had as many entries as columns: GridHeight is the column count, the entries it has are
// numbered with that multiplier, and the entries it lacks get no keys at all. A reader of the plain
// rule then reads every cell and sees blank entries after the last; ours loads no entry that has no
// key in the file (a written entry has every key, blank cells included), so the table reads back as
// it was.
void WriteTableSection(IniFile& ini, const Table& table, std::string_view section) {
    const int width = table.ColCount();
    const int entries = GridEntryCount(table);
    const int height = entries >= 2 && entries < width ? width : entries;
    ini.WriteInteger(section, "GridWidth", width);
    ini.WriteInteger(section, "GridHeight", height);
    for (int r = 0; r < entries; ++r)
        for (int c = 0; c < width; ++c)
            ini.WriteString(section, CellKey(static_cast<long long>(r) * height + c + 1),
                            table.Cell(r + 1, c));
}

// Goes through the keys that the section holds rather than through the cells that GridHeight claims,
// so that a damaged file (GridHeight 2000000000) costs no more than its own size. An entry none of
// whose cells has a key is not loaded: files written by the rule have every key, and the only entries
// without keys are the padding explained above or gaps of a damaged file.
void ReadTableSection(const IniFile& ini, Table& table, std::string_view section) {
    const int width = ini.ReadInteger(section, "GridWidth", 0);
    const int height = ini.ReadInteger(section, "GridHeight", 0);
    GridClear(table);
    if (height <= 0)
        return;

    // Columns the table does not have are ignored, and columns beyond the file's width stay blank.
    const int columns = std::clamp(width, 0, table.ColCount());
    struct CellValue {
        long long Entry;
        int Column;
        const std::string* Value;
    };
    std::vector<CellValue> cells;
    cells.reserve(ini.KeysOf(section).size());
    for (const IniKey& key : ini.KeysOf(section)) {
        const std::optional<long long> number = CellNumberOf(key.Name);
        if (!number)
            continue;
        // With fewer entries than columns one number stands for several cells; the plain rule then
        // gives each of them the value, and so does this.
        const long long offset = *number - 1;
        for (long long r = offset / height; r >= 0; --r) {
            const long long c = offset - r * height;
            if (c >= columns)
                break;
            if (r < height)
                cells.push_back({r, static_cast<int>(c), &key.Value});
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](const CellValue& a, const CellValue& b) { return a.Entry < b.Entry; });

    std::size_t entries = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
        entries += i == 0 || cells[i].Entry != cells[i - 1].Entry;
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 0 || cells[i].Entry != cells[i - 1].Entry)
            rows.emplace_back(table.ColCount());
        rows.back()[cells[i].Column] = *cells[i].Value;
    }
    table.SetDataRows(std::move(rows));
}

void WriteDefinition(const BatchDefinition& batch, IniFile& ini) {
    WriteTableSection(ini, batch.Directories, "Directories");
    WriteTableSection(ini, batch.FileTypes, "FileTypes");
    WriteTableSection(ini, batch.ExcludeFileTypes, "ExcludeFileTypes");
    WriteTableSection(ini, batch.Strings, "Strings");

    const BatchOptions& options = batch.Options;
    ini.WriteBool(OptionsSection, "PreserveDateTime", options.PreserveDateTime);
    ini.WriteInteger(OptionsSection, "BinaryFiles", options.BinaryFiles);
    ini.WriteInteger(OptionsSection, "ReadOnlyFiles", options.ReadOnlyFiles);
    ini.WriteBool(OptionsSection, "SetArchiveAttribute", options.SetArchiveAttribute);
    ini.WriteInteger(OptionsSection, "Backup", static_cast<int>(options.Backup));
    ini.WriteString(OptionsSection, "BackupFolder", options.BackupFolder);
    ini.WriteString(OptionsSection, "BackupPrefix", options.BackupPrefix);
    ini.WriteString(OptionsSection, "BackupSuffix", options.BackupSuffix);
    ini.WriteBool(OptionsSection, "ShowFileList", options.ShowFileList);
    ini.WriteBool(OptionsSection, "PromptEachReplace", options.PromptEachReplace);
    ini.WriteBool(OptionsSection, "ShowFinalStats", options.ShowFinalStats);
    ini.WriteBool(OptionsSection, "UseIgnoreFiles", options.UseIgnoreFiles);
    ini.WriteInteger(OptionsSection, "BinaryTest", options.BinaryTest);
    ini.WriteInteger(OptionsSection, "FileEncoding", static_cast<int>(options.FileEncoding));
}

void ReadDefinition(const IniFile& ini, BatchDefinition& batch) {
    ReadTableSection(ini, batch.Directories, "Directories");
    ReadTableSection(ini, batch.FileTypes, "FileTypes");
    ReadTableSection(ini, batch.ExcludeFileTypes, "ExcludeFileTypes");
    ReadTableSection(ini, batch.Strings, "Strings");

    const BatchOptions defaults;
    BatchOptions& options = batch.Options;
    options.PreserveDateTime = ini.ReadBool(OptionsSection, "PreserveDateTime", defaults.PreserveDateTime);
    options.BinaryFiles =
        FileModeChoice(ini.ReadInteger(OptionsSection, "BinaryFiles", defaults.BinaryFiles));
    options.ReadOnlyFiles =
        FileModeChoice(ini.ReadInteger(OptionsSection, "ReadOnlyFiles", defaults.ReadOnlyFiles));
    options.SetArchiveAttribute =
        ini.ReadBool(OptionsSection, "SetArchiveAttribute", defaults.SetArchiveAttribute);
    // A number that is none of the three backup choices leaves the choice as it was.
    const int backup = ini.ReadInteger(OptionsSection, "Backup", static_cast<int>(defaults.Backup));
    if (backup >= static_cast<int>(BackupMode::None) &&
        backup <= static_cast<int>(BackupMode::CopyWithNewName))
        options.Backup = static_cast<BackupMode>(backup);
    options.BackupFolder = ini.ReadString(OptionsSection, "BackupFolder", defaults.BackupFolder);
    options.BackupPrefix = ini.ReadString(OptionsSection, "BackupPrefix", defaults.BackupPrefix);
    options.BackupSuffix = ini.ReadString(OptionsSection, "BackupSuffix", defaults.BackupSuffix);
    options.ShowFileList = ini.ReadBool(OptionsSection, "ShowFileList", defaults.ShowFileList);
    options.PromptEachReplace = ini.ReadBool(OptionsSection, "PromptEachReplace", defaults.PromptEachReplace);
    options.ShowFinalStats = ini.ReadBool(OptionsSection, "ShowFinalStats", defaults.ShowFinalStats);
    // Keys added later: a file written before them runs as it always did.
    options.UseIgnoreFiles = ini.ReadBool(OptionsSection, "UseIgnoreFiles", false);
    const int binaryTest = ini.ReadInteger(OptionsSection, "BinaryTest", 0);
    options.BinaryTest = binaryTest == static_cast<int>(BinaryTestMode::NulOnly) ? binaryTest : 0;
    // Files written before the key read every file in the code page, as they always did; a value that
    // is not known does so too.
    const int encoding =
        ini.ReadInteger(OptionsSection, "FileEncoding", static_cast<int>(FileEncodingMode::CodePage));
    options.FileEncoding = encoding == static_cast<int>(FileEncodingMode::Recognise)
                               ? FileEncodingMode::Recognise
                               : FileEncodingMode::CodePage;
}

std::string SaveDefinitionFile(const BatchDefinition& batch, const std::string& path) {
    IniFile ini;
    WriteDefinition(batch, ini);
    const std::optional<std::string> text = ini.Serialise();
    if (!text || text->size() > MaxDefinitionFileBytes || !WriteFileReplacing(path, *text))
        return ToCodePage("无法写入 ") + path;
    return std::string();
}

void LoadDefinitionFile(BatchDefinition& batch, const std::string& path) {
    std::string text;
    if (ReadWholeFile(path, text, MaxDefinitionFileBytes) != ReadResult::Ok)
        text.clear();
    const IniFile ini = IniFile::Parse(text, IsDefinitionKey);
    // The keys hold copies of what they need: the file's bytes are given back before the tables grow.
    std::string().swap(text);
    ReadDefinition(ini, batch);
}
