#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct chmFile;

// A compiled HTML help file, opened read-only through libchm. Paths inside it begin with "/".
class CompiledHelpFile {
public:
    explicit CompiledHelpFile(const QString& path);
    ~CompiledHelpFile();
    CompiledHelpFile(const CompiledHelpFile&) = delete;
    CompiledHelpFile& operator=(const CompiledHelpFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // The whole of one stored file; nothing when it is not in the help file. Names ignore letter case.
    std::optional<QByteArray> Read(const QString& pathInside) const;

    // From the help file's system block: its title, its contents page and its start page ("/index.htm").
    const QString& Title() const { return title_; }
    const QString& ContentsPath() const { return contentsPath_; }
    const QString& DefaultTopicPath() const { return defaultTopicPath_; }

private:
    void ReadSystemBlock();

    chmFile* file_ = nullptr;
    QString title_;
    QString contentsPath_;
    QString defaultTopicPath_;
};
