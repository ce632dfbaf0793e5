#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// File names as the system has them. On Linux a name is bytes, not always
// UTF-8 (old Latin-1 names from cameras and USB sticks): such a name is kept
// as text in which each byte that is not UTF-8 stands as the lone surrogate
// U+DC80..U+DCFF, so that it goes back to the same bytes when the file is
// opened. On Windows names are UTF-16 text already.
namespace FileName {

// The name's bytes as text; toBytes(fromBytes(b)) == b for any b.
QString fromBytes(const QByteArray &bytes);
// The bytes the system knows the name by.
QByteArray toBytes(const QString &name);

// The name as it can be shown: bytes that are not UTF-8 as U+FFFD.
QString shown(const QString &name);

// A file: URL of a local path, its bytes kept.
QUrl toUrl(const QString &path);

// The local path a file: URL names, or nothing when it names none: another
// scheme, or a host other than "" or "localhost" (on Windows a host is a
// network path, \\host\share\...). Names that are not UTF-8 are kept.
std::optional<QString> fromUrl(const QUrl &url);

} // namespace FileName
