#include "platform/files/FileName.h"

// Windows names are UTF-16 text: nothing to keep apart.
namespace FileName {

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray toBytes(const QString &name)
{
    return name.toUtf8();
}

QString shown(const QString &name)
{
    return name;
}

QUrl toUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

std::optional<QString> fromUrl(const QUrl &url)
{
    // A host is a network path: toLocalFile() makes it \\host\share\...
    if (!url.isLocalFile())
        return std::nullopt;
    QUrl local = url;
    if (local.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        local.setHost(QString());
    const QString path = local.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace FileName
