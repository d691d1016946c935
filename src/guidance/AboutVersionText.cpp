/*
 * Builds one line of text from two sources in order of preference: the trimmed version string, and
 * the file's date only when nothing is left of that string.
 */
#include "AboutVersionText.h"

#include <array>

QString AboutVersionText(const QString& fileVersion, const QDateTime& programFileDate) {
    const QString version = fileVersion.trimmed();
    if (!version.isEmpty())
        return QStringLiteral("ver. ") + version;
    // English names whatever the user's language, as the program has always shown them.
    static const std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An invalid date has month 0, which would index months[-1] below, so the label goes out
    // alone.
    if (!programFileDate.isValid())
        return QStringLiteral("Version: ");
    const QDate date = programFileDate.date();
    return QStringLiteral("Version: %1 %2").arg(QLatin1String(months[date.month() - 1])).arg(date.year(), 4, 10, QLatin1Char('0'));
}
