#include "platform/files/FileName.h"

namespace FileName {

namespace {

constexpr char16_t keptByteBase = 0xdc00; // U+DC80..U+DCFF stand for bytes 0x80..0xff
constexpr char16_t replacement = 0xfffd;

bool isKeptByte(char16_t c)
{
    return c >= keptByteBase + 0x80 && c <= keptByteBase + 0xff;
}

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or 0.
int utf8Sequence(const QByteArray &bytes, qsizetype i, char32_t *codePoint)
{
    const auto byte = [&](qsizetype at) { return uchar(bytes.at(at)); };
    const uchar lead = byte(i);
    int length;
    char32_t value;
    char32_t least;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, value = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, value = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar next = byte(i + k);
        if ((next & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3f);
    }
    // Overlong forms, UTF-16 surrogates and values beyond Unicode are no UTF-8.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString fromBytes(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = utf8Sequence(bytes, i, &codePoint);
        if (length == 0) {
            text += QChar(char16_t(keptByteBase + uchar(bytes.at(i))));
            ++i;
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        i += length;
    }
    return text;
}

QByteArray toBytes(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        bytes += QStringView(name).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A low surrogate is a kept byte only where no high one comes before it.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (isKeptByte(c) && !paired) {
            flush(i);
            bytes += char(c - keptByteBase);
            runStart = i + 1;
        }
    }
    flush(name.size());
    return bytes;
}

QString shown(const QString &name)
{
    QString text = name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool paired = i > 0 && text.at(i - 1).isHighSurrogate();
        if (isKeptByte(text.at(i).unicode()) && !paired)
            text[i] = QChar(replacement);
    }
    return text;
}

QUrl toUrl(const QString &path)
{
    return QUrl::fromEncoded("file://" + toBytes(path).toPercentEncoding("/"), QUrl::StrictMode);
}

std::optional<QString> fromUrl(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Decoded from the encoded form: QUrl's own decoding makes bytes that are
    // no UTF-8 into U+FFFD, which names another file.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty())
        return std::nullopt;
    return fromBytes(path);
}

} // namespace FileName
