#include "PreferencesStore.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// QSettings takes "/" in a key for a group separator; this character of Unicode's private use area
// stands in for it and is written as "%UF02F".
constexpr char16_t SlashStandIn = 0xF02F;

QString StoreFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Harrowick");
}

QString StoreFile(std::string_view applicationKeyName) {
    return StoreFolder() + QLatin1Char('/') + QString::fromStdString(ToUtf8(applicationKeyName)) +
           QStringLiteral(".ini");
}

// Each byte as the character of the same number, which QSettings escapes as "%XX" in a key.
QString EncodeValueName(std::string_view name) {
    QString key;
    key.reserve(static_cast<qsizetype>(name.size()));
    for (const char c : name)
        key.append(c == '/' ? QChar(SlashStandIn) : QChar(static_cast<unsigned char>(c)));
    return key;
}

QString EncodeValue(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(value.size()));
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '%') {
            text.append(QLatin1Char(c));
        } else {
            text.append(QLatin1Char('%'));
            text.append(QLatin1Char(Hex[byte >> 4]));
            text.append(QLatin1Char(Hex[byte & 15]));
        }
    }
    return text;
}

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The bytes of a stored value, up to the first zero byte and at most maxBytes. A "%" that does not
// begin an escape stands for itself; characters beyond ASCII (typed into the file by hand) are UTF-8
// text and become code-page bytes.
std::string DecodeValue(const QString& text, std::size_t maxBytes) {
    std::string bytes;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length && bytes.size() < maxBytes;) {
        const QChar c = text[i];
        char byte = 0;
        if (c == QLatin1Char('%') && i + 2 < length && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            byte = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 3;
        } else if (c.unicode() < 0x80) {
            byte = static_cast<char>(c.unicode());
            ++i;
        } else {
            qsizetype end = i;
            while (end < length && text[end].unicode() >= 0x80)
                ++end;
            const std::string run = ToCodePage(text.mid(i, end - i).toStdString());
            const std::size_t zero = run.find('\0');
            bytes.append(run, 0, std::min({run.size(), zero, maxBytes - bytes.size()}));
            if (zero != std::string::npos)
                break;
            i = end;
            continue;
        }
        if (byte == '\0')
            break;
        bytes.push_back(byte);
    }
    return bytes;
}

// Whether the store file can be read safely: missing (it is created empty), or a regular file of a
// sensible size. A FIFO or a device put there by hand could otherwise block or never end.
bool CreateUsableStoreFile(const QString& path) {
    if (!QDir().mkpath(StoreFolder()))
        return false;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        file.close();
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return false;
    }
    return S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) <= MaxPreferencesFileBytes;
}

// QSettings holds a lock file beside the store while it saves, and knows a lock stale by the process
// number written into it. A program killed between creating the lock and writing that number leaves an
// empty lock, which QSettings waits half a minute for. A holder keeps an flock on its lock from the
// moment it creates it, so a lock that nobody holds and that is over a second old was abandoned.
void RemoveAbandonedLock(const QString& storePath) {
    using namespace std::chrono;
    const QByteArray lockPath = QFile::encodeName(storePath + QStringLiteral(".lock"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat opened {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return;
        }
        const auto modified =
            system_clock::time_point(seconds(opened.st_mtim.tv_sec) + nanoseconds(opened.st_mtim.tv_nsec));
        const auto age = duration_cast<milliseconds>(system_clock::now() - modified);
        if (age >= seconds(1)) {
            struct stat named {};
            if (::stat(lockPath.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
                named.st_dev == opened.st_dev)
                ::unlink(lockPath.constData());
            ::close(fd);
            return;
        }
        ::close(fd);
        std::this_thread::sleep_for(seconds(1) - age);
    }
}

// Sets the values in the group and saves; QSettings reads the file again and merges before writing.
QSettings::Status SaveValues(QSettings& settings, const QString& group,
                             const std::vector<std::pair<std::string, std::string>>& values) {
    settings.beginGroup(group);
    for (const auto& [name, value] : values)
        settings.setValue(EncodeValueName(name), EncodeValue(value));
    settings.endGroup();
    settings.sync();
    return settings.status();
}

} // namespace

std::string PreferencesFilePath(std::string_view applicationKeyName) {
    return ToCodePage(StoreFile(applicationKeyName).toStdString());
}

PreferencesKey::PreferencesKey(std::string_view applicationKeyName, std::string_view group) : group_(group) {
    const QString path = StoreFile(applicationKeyName);
    if (!CreateUsableStoreFile(path))
        return;
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

PreferencesKey::~PreferencesKey() = default;

StoredValueState PreferencesKey::Read(std::string_view valueName, std::string& value,
                                      std::size_t maxBytes) const {
    value.clear();
    if (!settings_)
        return StoredValueState::Missing;
    const QVariant stored =
        settings_->value(QString::fromStdString(group_) + QLatin1Char('/') + EncodeValueName(valueName));
    if (!stored.isValid())
        return StoredValueState::Missing;
    if (stored.typeId() != QMetaType::QString)
        return StoredValueState::NotText;
    value = DecodeValue(stored.toString(), maxBytes);
    return StoredValueState::Found;
}

bool PreferencesKey::Exists(std::string_view valueName) const {
    return settings_ && settings_->contains(QString::fromStdString(group_) + QLatin1Char('/') +
                                            EncodeValueName(valueName));
}

bool PreferencesKey::Write(const std::vector<std::pair<std::string, std::string>>& values) {
    if (!settings_)
        return false;
    const QString group = QString::fromStdString(group_);
    RemoveAbandonedLock(settings_->fileName());
    const QSettings::Status status = SaveValues(*settings_, group, values);
    if (status != QSettings::FormatError)
        return status == QSettings::NoError;
    // The file held lines that QSettings could not parse, and that status hides whether the save
    // itself worked. The save replaced the file with what could be read; saving once more on a fresh
    // object tells: a repaired file saves cleanly, while the old file, still there, fails again.
    settings_ = std::make_unique<QSettings>(settings_->fileName(), QSettings::IniFormat);
    return SaveValues(*settings_, group, values) == QSettings::NoError;
}

bool PreferencesKey::Write(std::string_view valueName, std::string_view value) {
    return Write({{std::string(valueName), std::string(value)}});
}
