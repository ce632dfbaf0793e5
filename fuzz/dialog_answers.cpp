// Fuzz target: what the file-open dialog programs answer, read as the
// Linux backend (FileOpenDialogProcess::answerText, then
// FileOpenDialogLinux::answerPaths) and the macOS backend
// (FileOpenDialogMacScript::answerPaths, MacAliasPath::toPosix) read it.
//
// The input is one byte of options (bit 0: several files may be chosen),
// the name of the boot volume up to the first line break, then the
// program's standard output.
#include "platform/FileOpenDialogLinux.h"
#include "platform/FileOpenDialogMacScript.h"
#include "platform/FileOpenDialogProcess.h"
#include "platform/MacAliasPath.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool multiple = data[0] & 1;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype lineBreak = rest.indexOf('\n');
    const QString bootVolume = QString::fromUtf8(rest.left(qMax<qsizetype>(lineBreak, 0)));
    const QByteArray output = lineBreak < 0 ? rest : rest.mid(lineBreak + 1);

    const QString answer = FileOpenDialogProcess::answerText(output);

    // One path at most unless several may be chosen; none empty, and
    // none with a line break where the lines are the paths.
    const QStringList linuxPaths = FileOpenDialogLinux::answerPaths(answer, multiple);
    if (!multiple && linuxPaths.size() > 1)
        abort();
    for (const QString &path : linuxPaths) {
        if (path.isEmpty() || (multiple && path.contains(QLatin1Char('\n'))))
            abort();
    }

    // Only absolute POSIX paths come out of an alias.
    const QStringList macPaths = FileOpenDialogMacScript::answerPaths(answer, bootVolume, multiple);
    if (!multiple && macPaths.size() > 1)
        abort();
    for (const QString &path : macPaths) {
        if (!path.startsWith(QLatin1Char('/')))
            abort();
    }
    const QString posix = MacAliasPath::toPosix(answer, bootVolume);
    if (!posix.isEmpty() && !posix.startsWith(QLatin1Char('/')))
        abort();
    return 0;
}
