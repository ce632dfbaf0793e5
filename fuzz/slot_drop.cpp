// Fuzz target: what a drop or a paste hands a slot or a text field, read as
// they read it (PastedData): the picture file it names, the picture bytes it
// holds, the picture that is no file, and the text.
//
// The input is up to four parts, each ending at a line "--": the URL list
// (text/uri-list), the text (text/plain), the bytes of a copied picture,
// and the format those bytes are offered as. Without a format they are
// offered as a picture that is no file (application/x-qt-image), which the
// data decodes when asked, as the platform's clipboard does.
#include "FuzzSupport.h"
#include "card/PastedData.h"
#include "platform/diagnostics/DiagnosticText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

const QLatin1String qtImage("application/x-qt-image");

class OfferedData : public QMimeData
{
public:
    OfferedData(const QByteArray &picture, const QString &format) : m_picture(picture)
    {
        if (!picture.isEmpty())
            setData(format.isEmpty() ? QString(qtImage) : format, picture);
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType as) const override
    {
        if (type == qtImage)
            return QImage::fromData(m_picture);
        return QMimeData::retrieveData(type, as);
    }

private:
    QByteArray m_picture;
};

// The files the seeds name: pictures (one with its extension in capitals,
// one with a space and an accent), a text file and a folder named like a
// picture.
void makeDropFolder()
{
    static const bool made = [] {
        const QDir dir(QStringLiteral("/tmp/menukaart-fuzz-drop"));
        dir.mkpath(QStringLiteral("map.png"));
        for (const char *name : {"soep.png", "Kaart.JPEG", "menu.txt", "kaart \u00e9.png"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            file.open(QIODevice::WriteOnly);
        }
        return true;
    }();
    Q_UNUSED(made);
}

bool isPictureName(const QString &path)
{
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("png");
}

// A refusal goes into a diagnostic line: it is one line.
void checkOneLine(const QString &text)
{
    if (DiagnosticText::oneLine(text).contains(QLatin1Char('\n')))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietImageWarnings();
    makeDropFolder();
    // Pictures that claim more than this are refused before they are read:
    // keeps each run short, the decoders' paths stay the same.
    QImageReader::setAllocationLimit(16);

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> parts;
    for (qsizetype at = 0; at <= input.size() && parts.size() < 4;) {
        qsizetype end = input.indexOf("\n--\n", at);
        if (end < 0 || parts.size() == 3)
            end = input.size();
        parts.append(input.mid(at, end - at));
        at = end + 4;
    }
    while (parts.size() < 4)
        parts.append(QByteArray());
    // The picture's bytes may hold "\n--\n"; the format is the last line.
    const QString format = QString::fromUtf8(parts[3]).trimmed();

    OfferedData offered(parts[2], format);
    if (!parts[0].isEmpty())
        offered.setData(QStringLiteral("text/uri-list"), parts[0]);
    if (!parts[1].isEmpty())
        offered.setText(QString::fromUtf8(parts[1]));

    // A file named is a regular file with a picture's name, its path whole.
    const PastedData::FileChoice choice = PastedData::pictureFile(offered.urls());
    const QString file = choice.file;
    if (!file.isEmpty() && (!isPictureName(file) || file.contains(QChar(0))))
        abort();
    if (!file.isEmpty() && !choice.refusal.isEmpty())
        abort();
    checkOneLine(choice.refusal);

    const PastedData::Picture picture = PastedData::picture(&offered);
    checkOneLine(picture.refusal);
    if (!picture.refusal.isEmpty() && !picture.isNull())
        abort();
    if (!picture.file.isEmpty() && picture.file != file)
        abort();
    // What is taken is within the size a picture may have, as far as its
    // header tells (encoded bytes whose header gives no size are read later
    // under the decoders' own limits).
    if (!picture.isNull() && !PastedData::sizeRefusal(picture.size).isEmpty())
        abort();
    if (!picture.encoded.isEmpty() && picture.encodedFormat.isEmpty())
        abort();
    if (!picture.image.isNull() && picture.image.size() != picture.size)
        abort();

    const PastedData::EncodedCheck check = PastedData::checkEncoded(parts[2]);
    checkOneLine(check.refusal);
    if (check.refusal.isEmpty() && check.format.isEmpty())
        abort();

    const PastedData::Text text = PastedData::text(&offered);
    if (text.noFormats != offered.formats().isEmpty())
        abort();
    return 0;
}
