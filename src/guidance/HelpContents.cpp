/*
 * Turns the HTML-like sitemap of a help file into a tree of entries in one pass over its tags,
 * without building a document. ParseHelpContents keeps its whole state in locals: a stack of
 * lists, the nesting depth and the entry being filled. Attribute picks values out of a tag's text,
 * and DecodeEntities resolves the escapes in them. An entry is stored at its closing object tag,
 * so that a nested list after it finds its parent as the last entry.
 */
#include "HelpContents.h"

#include <QRegularExpression>

namespace {

QString DecodeEntities(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The ampersand comes last so that nothing is decoded twice: "&amp;lt;" has to end as "&lt;",
    // not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString Attribute(const QString& attributes, const QString& name) {
    const QRegularExpression pattern(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return {};
    // The three groups stand for a double-quoted, a single-quoted and a bare value. A group that
    // took no part starts at -1, so testing the start, not the text, lets an empty quoted value
    // count as found.
    for (int group = 1; group <= 3; ++group)
        if (match.capturedStart(group) >= 0)
            return DecodeEntities(match.captured(group));
    return {};
}

} // namespace

std::vector<HelpContentsEntry> ParseHelpContents(const QString& sitemap) {
    std::vector<HelpContentsEntry> top;
    // The lists being filled, innermost last; an entry's children are the list opened right after it.
    std::vector<std::vector<HelpContentsEntry>*> lists{&top};
    int depth = 0;
    bool inEntry = false;
    HelpContentsEntry entry;

    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)([^>]*)>"));
    for (QRegularExpressionMatchIterator tags = tag.globalMatch(sitemap); tags.hasNext();) {
        const QRegularExpressionMatch match = tags.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        const QString attributes = match.captured(3);
        if (name == QLatin1String("ul")) {
            if (!closing) {
                ++depth;
                // The outermost list holds the top entries; a nested one belongs to the entry before it.
                if (depth > 1) {
                    std::vector<HelpContentsEntry>* current = lists.back();
                    // With no entry to hang it on, a nested list goes on filling the current one;
                    // pushing that pointer again keeps the pops in step. The pointers stay valid
                    // because entries are added to the innermost list alone, so no outer vector
                    // grows while a nested one is open.
                    lists.push_back(current->empty() ? current : &current->back().Children);
                }
            } else if (depth > 0) {
                // Level 1 is top itself, which stays on the stack, so surplus closing tags cannot
                // empty it.
                if (depth > 1)
                    lists.pop_back();
                --depth;
            }
        } else if (name == QLatin1String("object")) {
            if (!closing && Attribute(attributes, QStringLiteral("type")).compare(QLatin1String("text/sitemap"),
                                                                              Qt::CaseInsensitive) == 0) {
                inEntry = true;
                entry = HelpContentsEntry{};
            } else if (closing && inEntry) {
                inEntry = false;
                // An object with neither caption nor page is dropped. The moved-from entry is
                // reset at the next opening tag before it is filled again.
                if (!entry.Name.isEmpty() || !entry.Local.isEmpty())
                    lists.back()->push_back(std::move(entry));
            }
        } else if (name == QLatin1String("param") && inEntry) {
            const QString parameter = Attribute(attributes, QStringLiteral("name")).toLower();
            if (parameter == QLatin1String("name"))
                entry.Name = Attribute(attributes, QStringLiteral("value"));
            else if (parameter == QLatin1String("local"))
                entry.Local = Attribute(attributes, QStringLiteral("value"));
        }
    }
    return top;
}
