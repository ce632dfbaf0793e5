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

// A file name's byte that is no UTF-8, kept as U+DC80..U+DCFF (see
// platform/files/FileName.h): a low surrogate with no high one before it.
bool isKeptByte(const QString &text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    return c >= 0xdc80 && c <= 0xdcff && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

} // namespace

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isKeptByte(text, i))
            line += escape(char16_t(c - 0xdc00));
        else if (needsEscape(c))
            line += escape(c);
        else
            line += text.at(i);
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
