// Fuzz target: what the file-open dialog programs answer, judged as the
// backends judge it (FileOpenDialogProcess::checkedAnswer) and then read as
// the Linux backend (FileOpenDialogLinux::answerPaths) and the macOS backend
// (FileOpenDialogMacScript::answerPaths, MacAliasPath::toPosix) read it.
//
// The input is one byte of options (bit 0: several files may be chosen;
// bit 1: the answer is osascript's), the name of the boot volume up to the
// first line break, then the program's standard output.
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/dialog/FileOpenDialogLinux.h"
#include "platform/dialog/FileOpenDialogMacScript.h"
#include "platform/dialog/FileOpenDialogProcess.h"
#include "platform/dialog/MacAliasPath.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Form = FileOpenDialogProcess::AnswerForm;

// A diagnostic line is one line: nothing in it ends a line.
void checkOneLine(const QString &text)
{
    const QString line = DiagnosticText::oneLine(text);
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 ||
            c.unicode() == 0x2029)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool multiple = data[0] & 1;
    const bool mac = data[0] & 2;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype lineBreak = rest.indexOf('\n');
    const QString bootVolume = QString::fromUtf8(rest.left(qMax<qsizetype>(lineBreak, 0)));
    const QByteArray output = lineBreak < 0 ? rest : rest.mid(lineBreak + 1);

    const Form form = !multiple ? Form::OnePath : mac ? Form::PathList : Form::PathPerLine;
    const FileOpenDialogProcess::CheckedAnswer checked =
        FileOpenDialogProcess::checkedAnswer(output, form);
    checkOneLine(checked.refusal);
    if (!checked.refusal.isEmpty())
        return 0;
    // A taken answer was no longer than allowed, holds no NUL, and is one
    // line where one path was asked for.
    const QString &answer = checked.text;
    if (output.size() > FileOpenDialogProcess::maxAnswerBytes(form) || answer.contains(QChar(0)) ||
        (form == Form::OnePath && answer.contains(QLatin1Char('\n'))))
        abort();
    checkOneLine(answer);

    if (!mac) {
        // One path at most unless several may be chosen; none empty, and
        // none with a line break where the lines are the paths.
        const QStringList paths = FileOpenDialogLinux::answerPaths(answer, multiple);
        if (!multiple && paths.size() > 1)
            abort();
        for (const QString &path : paths) {
            if (path.isEmpty() || path.contains(QLatin1Char('\n')))
                abort();
        }
        return 0;
    }
    // Only absolute POSIX paths come out of an alias.
    const QStringList paths = FileOpenDialogMacScript::answerPaths(answer, bootVolume, multiple);
    if (!multiple && paths.size() > 1)
        abort();
    for (const QString &path : paths) {
        if (!path.startsWith(QLatin1Char('/')))
            abort();
    }
    const QString posix = MacAliasPath::toPosix(answer, bootVolume);
    if (!posix.isEmpty() && !posix.startsWith(QLatin1Char('/')))
        abort();
    return 0;
}
