/*
 * Decodes bytes from a help file into text, by the declared character set where it is one of those
 * handled here, and otherwise by trial: UTF-8 first, then the code page. DecodeHelpPage ends in
 * HelpBytesToText for a missing declaration and for an unknown name alike.
 */
#include "HelpPageText.h"

#include "platform/CodePage.h"

#include <QRegularExpression>
#include <QStringDecoder>

QString HelpBytesToText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Bytes such as C4 E3 are not valid UTF-8, so they raise the error flag and the text decoded
    // so far is given up.
    if (!utf8.hasError())
        return text;
    return QString::fromStdString(ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

QString DecodeHelpPage(const QByteArray& page) {
    // The optional quote lets both charset="utf-8" and a charset=gb2312 inside a content attribute
    // match.
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The declaration is plain ASCII, so the head can be searched before the page is decoded.
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(page.left(2048)));
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
            return QString::fromUtf8(page);
        // The prefix takes in gb2312, gbk and gb18030 alike.
        if (name.startsWith(QLatin1String("gb")) || name == QLatin1String("cp936"))
            return QString::fromStdString(ToUtf8(std::string_view(page.constData(), static_cast<size_t>(page.size()))));
        if (name == QLatin1String("iso-8859-1") || name == QLatin1String("us-ascii"))
            return QString::fromLatin1(page);
    }
    return HelpBytesToText(page);
}
