#pragma once

#include <QString>

// Text from outside the program (a path, a dialog program's answer, a
// library's error text) as part of one diagnostic line: line breaks and
// other control characters are written as escapes (\n, \x1b, \u2028), so
// one failure is always one line and never puts control bytes on a
// terminal. A file name's bytes that are no UTF-8 are written as \xNN.
// Everything else is kept as it is.
namespace DiagnosticText {

QString oneLine(const QString &text);

// oneLine() of at most maxCharacters of the text, with "…" where it was cut.
QString excerpt(const QString &text, int maxCharacters);

} // namespace DiagnosticText
