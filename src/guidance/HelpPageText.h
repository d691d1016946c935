#pragma once

#include <QByteArray>
#include <QString>

// Texts stored in a help file are UTF-8 or, as the help compiler of the code page wrote them, GB2312.
QString HelpBytesToText(const QByteArray& bytes);

// A page or contents file of the help, decoded by the character set that its head declares; without
// a declaration, by the rule above.
QString DecodeHelpPage(const QByteArray& page);
