/*
 * Turns errno values into failures with two texts: a Dutch sentence from reason() for the owner,
 * and a diagnostic line that of() builds from path and detail. notSaved() takes such a failure and
 * retells it with the file's name.
 */
#include "platform/files/FileFailure.h"

#include "platform/files/FileName.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace FileFailure {

QString reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("In deze map mag niet worden geschreven.");
    case ENOSPC:
#ifdef EDQUOT
    // Not every system defines this quota error, hence the guard; a used-up quota reads as a full
    // disk.
    case EDQUOT:
#endif
        return QStringLiteral("De schijf is vol.");
    case ENOENT:
    case ENOTDIR:
#ifdef ESTALE
    case ESTALE:
#endif
        return QStringLiteral("De map bestaat niet meer.");
    case EISDIR:
        return QStringLiteral("Onder die naam staat een map.");
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
        return QStringLiteral("Deze bestandsnaam is hier niet toegestaan.");
    default:
        // The system's own words, in the language it speaks.
        return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

Failure of(int error, const QString &path, const QString &detail)
{
    const QString text = detail.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : detail;
    const QString shownPath = QDir::toNativeSeparators(path);
    // Without a path the diagnostic is the text alone, so no stray ": " leads it.
    return Failure({}, reason(error),
                   shownPath.isEmpty() ? text : QStringLiteral("%1: %2").arg(shownPath, text));
}

Failure notSaved(const QString &fileName, const Failure &cause)
{
    return cause.toldAs(QStringLiteral("Niet opgeslagen: %1").arg(FileName::shown(fileName)));
}

} // namespace FileFailure
