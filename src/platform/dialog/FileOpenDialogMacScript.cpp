/*
 * Turns a file request into a one-line AppleScript command and osascript's answer back into POSIX
 * paths. Text from the request goes into the script only as quoted literals, and each alias in the
 * answer is converted by MacAliasPath.
 */
#include "platform/dialog/FileOpenDialogMacScript.h"

#include "platform/dialog/MacAliasPath.h"

namespace {

// An AppleScript string literal.
QString quoted(QString text)
{
    // Backslashes go first: done second, this would also double the one put before each quote. So
    // a"b becomes a\"b.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QStringList FileOpenDialogMacScript::arguments(const FileOpenRequest &request)
{
    QString script = QStringLiteral("choose file");
    if (!request.extensions.isEmpty()) {
        // The leading "" keeps the list a list of texts whatever follows.
        QStringList types{quoted(QString())};
        for (const QString &extension : request.extensions)
            types << quoted(extension);
        script +=
            QStringLiteral(" of type {") + types.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    script += QStringLiteral(" with prompt ") + quoted(request.title);
    if (!request.startFolder.isEmpty())
        script += QStringLiteral(" default location (POSIX file ") + quoted(request.startFolder) +
                  QLatin1Char(')');
    if (request.allowMultiple)
        script += QStringLiteral(" with multiple selections allowed");
    return {QStringLiteral("-e"), script};
}

QStringList FileOpenDialogMacScript::answerPaths(const QString &answer, const QString &bootVolume,
                                                 bool allowMultiple)
{
    const QStringList aliases =
        allowMultiple ? answer.split(QStringLiteral(", alias ")) : QStringList{answer};
    QStringList paths;
    for (int i = 0; i < aliases.size(); ++i) {
        // Splitting takes the word "alias" off each piece but the first: "alias D:a, alias D:b"
        // gives "alias D:a" and "D:b", so it is put back here.
        const QString alias = i == 0 ? aliases[i] : QStringLiteral("alias ") + aliases[i];
        const QString path = MacAliasPath::toPosix(alias, bootVolume);
        // An alias that yields no path is left out; the others still count.
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}
