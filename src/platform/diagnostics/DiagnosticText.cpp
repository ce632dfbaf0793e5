#include "platform/diagnostics/DiagnosticText.h"

namespace DiagnosticText {

namespace {

// Characters that end a line or change how a terminal shows what follows:
// C0 and C1 controls, DEL, the Unicode line and paragraph separators and
// the marks that turn the direction of text around.
bool needsEscape(char16_t c)
{
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return true;
    if (c == 0x2028 || c == 0x2029)
        return true;
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString escape(char16_t c)
{
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c < 0x100)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (needsEscape(c.unicode()))
            line += escape(c.unicode());
        else
            line += c;
    }
    return line;
}

QString excerpt(const QString &text, int maxCharacters)
{
    if (text.size() <= maxCharacters)
        return oneLine(text);
    int kept = qMax(0, maxCharacters);
    // Never half a character.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return oneLine(text.left(kept)) + QStringLiteral("…");
}

} // namespace DiagnosticText
