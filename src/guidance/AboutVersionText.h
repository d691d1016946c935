#pragma once

#include <QDateTime>
#include <QString>

// The About box's version line: "ver. " and the file version when the program carries one, otherwise
// "Version: " with the English month and the year of the program file's date (Version: Jan 2004).
QString AboutVersionText(const QString& fileVersion, const QDateTime& programFileDate);
