/*
 * Translates between a FileOpenRequest and the strings and flags of the Windows dialog. from()
 * prepares the call before the dialog opens, and answerPaths() splits the buffer that comes back.
 * Neither keeps state.
 */
#include "platform/dialog/FileOpenDialogWindowsRequest.h"

#include <QStringList>

FileOpenDialogWindowsRequest FileOpenDialogWindowsRequest::from(const FileOpenRequest &request)
{
    FileOpenDialogWindowsRequest w;
    if (!request.extensions.isEmpty()) {
        w.filterLabel = QStringLiteral("Files (*.") +
                        request.extensions.join(QStringLiteral(",*.")) + QLatin1Char(')');
        w.filterPattern = QStringLiteral("*.") + request.extensions.join(QStringLiteral(";*."));
        const QChar nul(u'\0');
        // Extensions jpg and png give "Files (*.jpg,*.png)" NUL "*.jpg;*.png" NUL NUL: a NUL ends
        // each string and the extra one ends the list.
        w.filterBuffer = w.filterLabel + nul + w.filterPattern + nul + nul;
    }
    if (request.allowMultiple)
        w.flags |= AllowMultiSelect;
    w.title = request.title;
    if (!request.startFolder.isEmpty())
        w.initialDir = QString(request.startFolder).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return w;
}

QStringList FileOpenDialogWindowsRequest::answerPaths(const QString &fileBuffer)
{
    // The buffer's parts end at the first empty one (the double NUL).
    QStringList parts;
    for (const QString &part : fileBuffer.split(QChar(u'\0'))) {
        if (part.isEmpty())
            break;
        parts << part;
    }
    // A lone part is already a full path; an empty buffer gives an empty list.
    if (parts.size() <= 1)
        return parts;
    const QString folder = parts.takeFirst();
    const QString separator = folder.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\");
    QStringList paths;
    for (const QString &name : parts)
        paths << folder + separator + name;
    return paths;
}
