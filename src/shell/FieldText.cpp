/*
 * Converts between a field's stored bytes and its shown text, with Fill setting the state that
 * Read compares against.
 */
#include "FieldText.h"

#include "WidgetText.h"

QString FieldText::Fill(const std::string& bytes) {
    bytes_ = bytes;
    shown_ = ShownText(bytes);
    if (lines_ == Lines::CrLf) {
        // Pairs go first; replacing lone carriage returns first would turn each pair into two line
        // feeds.
        shown_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown_.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return shown_;
}

std::optional<std::string> FieldText::Read(const QString& shown) const {
    // Without an edit the original bytes return, so a lone carriage return survives; after an edit
    // it comes back as a pair.
    if (shown == shown_)
        return bytes_;
    if (lines_ == Lines::Single)
        return TypedText(shown);
    QString withBreaks = shown;
    withBreaks.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return TypedText(withBreaks);
}
