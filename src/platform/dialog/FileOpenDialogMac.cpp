#include "platform/dialog/FileOpenDialogMac.h"

#include "platform/dialog/FileOpenDialogMacScript.h"
#include "platform/dialog/FileOpenDialogProcess.h"

#include <QStorageInfo>

QString FileOpenDialogMac::bootVolumeName()
{
    // The root's volume name ("Macintosh HD" unless the user renamed it); files
    // under the firmlinked data volume are shown by AppleScript under this name too.
    const QString name = QStorageInfo::root().name();
    return name.isEmpty() ? QStringLiteral("Macintosh HD") : name;
}

QFuture<QStringList> FileOpenDialogMac::open(const FileOpenRequest &request)
{
    const QString name = QStringLiteral("osascript");
    const QString osascript = FileOpenDialogProcess::find(name);
    if (osascript.isEmpty())
        return FileOpenDialogProcess::notFound(name);
    const bool multiple = request.allowMultiple;
    // Several chosen come as one line of aliases.
    const auto form = multiple ? FileOpenDialogProcess::AnswerForm::PathList
                               : FileOpenDialogProcess::AnswerForm::OnePath;
    return FileOpenDialogProcess::run(osascript, FileOpenDialogMacScript::arguments(request), form)
        .then([multiple](const QString &answer) {
            return FileOpenDialogMacScript::answerPaths(answer, bootVolumeName(), multiple);
        });
}
