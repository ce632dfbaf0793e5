#include "platform/files/InPlaceFile.h"

namespace InPlaceFile {

Operations systemOperations()
{
    return {};
}

QString overwrite(const QString &, const QByteArray &, const Operations &)
{
    // No reservation that leaves the old content readable: never overwrite.
    return QStringLiteral("no space can be reserved for it on this system; left unchanged");
}

} // namespace InPlaceFile
