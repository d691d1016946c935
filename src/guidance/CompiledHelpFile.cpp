/*
 * Opens a help file through chm_lib, copies stored files out of it whole, and picks up its title,
 * contents page and start page once, at construction. The constructor runs ReadSystemBlock, which
 * itself goes through Read, so the handle has to be set first. After a failed open the handle is
 * null: Read returns nothing and the title and both paths stay empty.
 */
#include "CompiledHelpFile.h"

#include "HelpPageText.h"

#include <QFile>

#include <chm_lib.h>

#include <cstdint>

namespace {

// The help compiler stores names as they were written in the project; a leading "/" makes them absolute.
QString InsidePath(const QString& name) {
    return name.startsWith(QLatin1Char('/')) ? name : QLatin1Char('/') + name;
}

// Joins two bytes, the low one first: 0x34 0x12 gives 0x1234. The casts to unsigned char keep
// bytes from 0x80 up from being sign-extended. The caller must make sure that at + 1 lies inside
// data.
std::uint16_t Word(const QByteArray& data, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned char>(data[at + 1]) << 8));
}

} // namespace

CompiledHelpFile::CompiledHelpFile(const QString& path) {
    file_ = chm_open(QFile::encodeName(path).constData());
    if (file_)
        ReadSystemBlock();
}

CompiledHelpFile::~CompiledHelpFile() {
    if (file_)
        chm_close(file_);
}

std::optional<QByteArray> CompiledHelpFile::Read(const QString& pathInside) const {
    if (!file_)
        return std::nullopt;
    chmUnitInfo unit{};
    const QByteArray name = pathInside.toUtf8();
    if (chm_resolve_object(file_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    QByteArray contents(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    if (unit.length > 0) {
        const LONGINT64 read = chm_retrieve_object(file_, &unit, reinterpret_cast<unsigned char*>(contents.data()), 0,
                                                   static_cast<LONGINT64>(unit.length));
        // The buffer starts out unfilled, so a short read is dropped whole rather than returned
        // with undefined bytes at its end.
        if (read != static_cast<LONGINT64>(unit.length))
            return std::nullopt;
    }
    return contents;
}

void CompiledHelpFile::ReadSystemBlock() {
    // The system block: a version word pair, then entries of code, length and data (all little-endian).
    const std::optional<QByteArray> system = Read(QStringLiteral("/#SYSTEM"));
    if (system) {
        const QByteArray& data = *system;
        // The condition leaves room for a code and a length. A value that would run past the end
        // stops the loop, and the entries read before it are kept.
        for (qsizetype at = 4; at + 4 <= data.size();) {
            const std::uint16_t code = Word(data, at);
            const std::uint16_t length = Word(data, at + 2);
            at += 4;
            if (at + length > data.size())
                break;
            QByteArray value = data.mid(at, length);
            // A terminating zero counted in the length would otherwise become part of the path or
            // title.
            const qsizetype end = value.indexOf('\0');
            if (end >= 0)
                value.truncate(end);
            at += length;
            switch (code) {
            case 0: contentsPath_ = InsidePath(HelpBytesToText(value)); break;
            case 2: defaultTopicPath_ = InsidePath(HelpBytesToText(value)); break;
            case 3: title_ = HelpBytesToText(value); break;
            default: break;
            }
        }
    }
    // Covers a missing system block as well as one without an entry of code 2.
    if (defaultTopicPath_.isEmpty())
        defaultTopicPath_ = QStringLiteral("/index.htm");
}
