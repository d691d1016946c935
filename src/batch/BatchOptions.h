#pragma once

#include <string>

enum class BinaryFilesMode { Skip = 0, Ask = 1, TreatAsText = 2 };
enum class ReadOnlyFilesMode { Skip = 0, Ask = 1, AlwaysModify = 2 };
enum class BackupMode { None = 1, CopyToSubfolder = 2, CopyWithNewName = 3 };
// Which files count as binary: the control-byte table of old, or only a NUL byte (in a file that starts
// with a UTF-16 byte order mark, only a sequence that is not UTF-16), so that form feeds, escape codes and
// vertical tabs leave a source file text.
enum class BinaryTestMode { ControlBytes = 0, NulOnly = 1 };
// How the files of a run are read: all in the code page, or each in the encoding it is recognised in.
enum class FileEncodingMode { CodePage = 0, Recognise = 1 };

// The settings of the options page. The two file modes may also hold "no choice" (-1) after loading a
// definition file with a negative value; readers treat any value they do not know as the last choice.
struct BatchOptions {
    int BinaryFiles = static_cast<int>(BinaryFilesMode::Ask);
    int ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Ask);
    BackupMode Backup = BackupMode::CopyToSubfolder;
    std::string BackupFolder = "BACKUP";
    std::string BackupPrefix = "~";
    std::string BackupSuffix;
    bool PreserveDateTime = true;
    bool SetArchiveAttribute = true;
    bool PromptEachReplace = true;
    bool ShowFileList = true;
    bool ShowFinalStats = true;
    // New batches honour .gitignore, .git/info/exclude and .ignore files and test for NUL bytes only; a
    // definition file without these keys reads as 0, so that it runs exactly as it always did.
    bool UseIgnoreFiles = true;
    int BinaryTest = static_cast<int>(BinaryTestMode::NulOnly);
    // A new batch recognises each file's encoding; a definition file without the key reads as CodePage.
    FileEncodingMode FileEncoding = FileEncodingMode::Recognise;

    bool operator==(const BatchOptions&) const = default;
};
