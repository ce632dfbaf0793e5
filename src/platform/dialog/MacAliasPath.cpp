#include "platform/dialog/MacAliasPath.h"

#include <QStringList>

namespace {

// HFS names may hold "/", which POSIX shows as ":".
QString posixName(QString hfsName)
{
    return hfsName.replace(QLatin1Char('/'), QLatin1Char(':'));
}

} // namespace

QString MacAliasPath::toPosix(const QString &alias, const QString &bootVolume)
{
    const QLatin1String prefix("alias ");
    if (!alias.startsWith(prefix))
        return QString();
    QString hfs = alias.mid(prefix.size());
    if (hfs.endsWith(QLatin1Char(':'))) // a folder
        hfs.chop(1);

    QStringList names = hfs.split(QLatin1Char(':'));
    // An empty name would be a relative HFS path or "::" (parent), which
    // choose file never answers.
    if (names.contains(QString()))
        return QString();

    const QString volume = names.takeFirst();
    QString path =
        volume == bootVolume ? QString() : QStringLiteral("/Volumes/") + posixName(volume);
    for (const QString &name : names)
        path += QLatin1Char('/') + posixName(name);
    return path.isEmpty() ? QStringLiteral("/") : path;
}
