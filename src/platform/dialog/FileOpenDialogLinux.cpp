#include "platform/dialog/FileOpenDialogLinux.h"

#include "platform/dialog/FileOpenDialogProcess.h"

namespace {

// "*.jpg *.png"
QString globs(const QStringList &extensions)
{
    return QStringLiteral("*.") + extensions.join(QStringLiteral(" *."));
}

// GTK's file chooser (zenity's, and Qt's under the GTK theme) matches
// patterns case by case, so a phone's IMG_2041.JPG needs patterns of its own.

// "*.[jJ][pP][gG] *.[pP][nN][gG]": any letter case.
QString anyCaseGlobs(const QStringList &extensions)
{
    QStringList globs;
    for (const QString &extension : extensions) {
        QString glob = QStringLiteral("*.");
        for (const QChar c : extension)
            glob += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : c;
        globs << glob;
    }
    return globs.join(QLatin1Char(' '));
}

// "*.jpg *.JPG *.png *.PNG": the two cases that cameras and systems write.
QString lowerAndUpperGlobs(const QStringList &extensions)
{
    QStringList globs;
    for (const QString &extension : extensions)
        globs << QStringLiteral("*.") + extension.toLower()
              << QStringLiteral("*.") + extension.toUpper();
    return globs.join(QLatin1Char(' '));
}

// "*.jpg *.png | *.[jJ][pP][gG] *.[pP][nN][gG]": the name the filter had when it
// was its own pattern, and behind the bar the patterns that match.
QString zenityFilter(const QStringList &extensions)
{
    return globs(extensions) + QStringLiteral(" | ") + anyCaseGlobs(extensions);
}

// "JPG File, PNG File (*.jpg *.JPG *.png *.PNG)". Qt's dialog shows the
// patterns, so they stay readable; its own dialog and KDE's match regardless
// of case, GTK's (under the GTK theme) needs the upper-case ones.
QString kdialogFilter(const QStringList &extensions)
{
    QStringList names;
    for (const QString &extension : extensions)
        names << extension.toUpper();
    return names.join(QStringLiteral(" File, ")) + QStringLiteral(" File (") +
           lowerAndUpperGlobs(extensions) + QLatin1Char(')');
}

} // namespace

QStringList FileOpenDialogLinux::programs()
{
    return {QStringLiteral("qarma"), QStringLiteral("kdialog"), QStringLiteral("zenity")};
}

QStringList FileOpenDialogLinux::arguments(const QString &program, const FileOpenRequest &request)
{
    const bool filtered = !request.extensions.isEmpty();
    QStringList args;
    if (program == QLatin1String("kdialog")) {
        args << QStringLiteral("--title") << request.title;
        if (request.allowMultiple)
            args << QStringLiteral("--multiple") << QStringLiteral("--separate-output");
        // kdialog wants a starting folder ahead of a filter; "." is the working directory.
        args << QStringLiteral("--getopenfilename")
             << (request.startFolder.isEmpty() ? QStringLiteral(".") : request.startFolder);
        if (filtered)
            args << kdialogFilter(request.extensions);
        return args;
    }
    // qarma and zenity share their command line.
    args << QStringLiteral("--file-selection") << QStringLiteral("--title") << request.title;
    if (filtered)
        args << QStringLiteral("--file-filter=") + zenityFilter(request.extensions);
    if (request.allowMultiple)
        args << QStringLiteral("--multiple") << QStringLiteral("--separator=\n");
    // A trailing slash makes zenity open the folder rather than preselect a file.
    if (!request.startFolder.isEmpty())
        args << QStringLiteral("--filename=") + request.startFolder +
                    (request.startFolder.endsWith(QLatin1Char('/')) ? QString()
                                                                    : QStringLiteral("/"));
    return args;
}

QStringList FileOpenDialogLinux::answerPaths(const QString &answer, bool allowMultiple)
{
    if (!allowMultiple)
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QFuture<QStringList> FileOpenDialogLinux::open(const FileOpenRequest &request)
{
    const QStringList names = programs();
    for (const QString &name : names) {
        const QString path = FileOpenDialogProcess::find(name);
        if (path.isEmpty())
            continue;
        const bool multiple = request.allowMultiple;
        // Several chosen come a path a line; one path is one line.
        const auto form = multiple ? FileOpenDialogProcess::AnswerForm::PathPerLine
                                   : FileOpenDialogProcess::AnswerForm::OnePath;
        return FileOpenDialogProcess::run(path, arguments(name, request), form)
            .then([multiple](const QString &answer) { return answerPaths(answer, multiple); });
    }
    return FileOpenDialogProcess::notFound(names.last());
}
