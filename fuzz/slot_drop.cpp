// Fuzz target: what a drop or a paste hands a slot. The data is read as the
// slot reads it: the picture file it names (SlotDropTarget::pictureFile),
// and where it names none, the copied picture that is no file.
//
// The input is up to three parts, each ending at a line "--": the URL list
// (text/uri-list), the text (text/plain), and the bytes of a copied
// picture, which the data decodes when asked for an image, as the
// platform's clipboard does with the picture formats it is offered.
#include "FuzzSupport.h"
#include "card/SlotDropTarget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QVariant>

#include <cstdint>
#include <cstdlib>

namespace {

class OfferedData : public QMimeData
{
public:
    explicit OfferedData(const QByteArray &picture) : m_picture(picture)
    {
        if (!picture.isEmpty())
            setData(QStringLiteral("application/x-qt-image"), picture);
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType as) const override
    {
        if (type == QLatin1String("application/x-qt-image"))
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
    for (qsizetype at = 0; at <= input.size() && parts.size() < 3;) {
        qsizetype end = input.indexOf("\n--\n", at);
        if (end < 0 || parts.size() == 2)
            end = input.size();
        parts.append(input.mid(at, end - at));
        at = end + 4;
    }
    while (parts.size() < 3)
        parts.append(QByteArray());

    OfferedData offered(parts[2]);
    if (!parts[0].isEmpty())
        offered.setData(QStringLiteral("text/uri-list"), parts[0]);
    if (!parts[1].isEmpty())
        offered.setText(QString::fromUtf8(parts[1]));

    const QString path = SlotDropTarget::pictureFile(&offered);
    if (!path.isEmpty()) {
        const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
        if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") &&
            suffix != QLatin1String("png"))
            abort();
        return 0;
    }
    if (offered.hasImage()) {
        const QImage picture = qvariant_cast<QImage>(offered.imageData());
        if (!picture.isNull() && picture.size().isEmpty())
            abort();
    }
    return 0;
}
