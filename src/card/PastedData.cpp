/*
 * Picks one usable thing out of clipboard or drop data, or puts into words why nothing is taken.
 * picture() tries a named file, then encoded bytes, then a ready image; a file that cannot be used
 * lets the search go on, while an encoded picture that fails ends it. Encoded bytes pass the byte
 * limit before checkEncoded() reads their header, and sizeRefusal() holds them and a ready image
 * to the same limits of side and pixels. text() serves text fields in a similar order of
 * preference. Refusals travel back as strings, empty when nothing was refused.
 */
#include "card/PastedData.h"

#include "picture/DecodeBudget.h"
#include "platform/clipboard/ClipboardData.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/files/FileName.h"
#include "platform/files/RegularFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>

namespace PastedData {

namespace {

const QLatin1String utf8Text("text/plain;charset=utf-8");
const QLatin1String plainText("text/plain");
const QLatin1String uriList("text/uri-list");
const QLatin1String qtImage("application/x-qt-image");

// The image format to fetch: PNG and JPEG first (what screenshots and
// photos come as), then any other that Qt reads, in the data's order.
QString encodedImageFormat(const QStringList &formats)
{
    for (const QLatin1String preferred :
         {QLatin1String("image/png"), QLatin1String("image/jpeg")}) {
        if (formats.contains(preferred))
            return preferred;
    }
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString &format : formats) {
        // Qt's own image type starts with "application/", so it never matches here and is left to
        // the last step of picture().
        if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()))
            return format;
    }
    return {};
}

// Why data handed over no bytes of format, when it knows.
ClipboardData::Shortfall shortfallOf(const QMimeData *data, const QString &format)
{
    // The cast gives null for null data and for any other kind of QMimeData, so both end in an
    // empty shortfall.
    const auto *fetched = qobject_cast<const ClipboardData *>(data);
    return fetched ? fetched->shortfall(format) : ClipboardData::Shortfall{};
}

QString tooLarge(const QString &format, qint64 bytes, bool atLeast)
{
    constexpr qint64 megabyte = 1024 * 1024;
    // The size is rounded up, so that a picture one byte over the limit reads as 257 MB, not as
    // 256 MB being more than 256 MB.
    return QStringLiteral("the clipboard's picture (%1) is %2%3 MB, more than the %4 MB a pasted "
                          "picture may be")
        .arg(DiagnosticText::oneLine(format), atLeast ? QStringLiteral("at least ") : QString())
        .arg((bytes + megabyte - 1) / megabyte)
        .arg(maxEncodedBytes / megabyte);
}

QString offered(const QStringList &formats)
{
    // Of eight formats the first six are named, followed by "and 2 more".
    constexpr int shown = 6;
    QString list = formats.mid(0, shown).join(QLatin1String(", "));
    if (formats.size() > shown)
        list += QStringLiteral(" and %1 more").arg(formats.size() - shown);
    // The names are the clipboard owner's own.
    return DiagnosticText::oneLine(list);
}

} // namespace

// Looks at the names alone and fetches nothing, so text() may still come back empty after a true
// here.
bool offersText(const QStringList &formats)
{
    return formats.contains(utf8Text) || formats.contains(plainText) || formats.contains(uriList);
}

Text text(const QMimeData *data)
{
    Text result;
    // Null data leaves noFormats false; only data that is there but offers nothing sets it.
    // picture() treats both as no formats.
    if (!data)
        return result;
    const QStringList formats = data->formats();
    if (formats.isEmpty()) {
        result.noFormats = true;
        return result;
    }
    // Platform data hands plain text over as UTF-8 bytes whatever the
    // clipboard held it in.
    for (const QLatin1String format : {utf8Text, plainText}) {
        // The first format offered settles it, even when its bytes turn out empty: the next one is
        // not fetched.
        if (formats.contains(format)) {
            result.text = QString::fromUtf8(data->data(format));
            return result;
        }
    }
    if (formats.contains(uriList)) {
        QStringList lines;
        for (const QUrl &url : data->urls())
            lines << url.toDisplayString();
        result.text = lines.join(QLatin1Char('\n'));
    }
    return result;
}

FileChoice pictureFile(const QList<QUrl> &urls)
{
    FileChoice choice;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const std::optional<QString> path = FileName::fromUrl(url);
        if (!path) {
            // Only the first such refusal is kept. The loop goes on, and a usable file later in
            // the list returns without it.
            if (choice.refusal.isEmpty()) {
                choice.refusal = QStringLiteral("%1 names a file on another computer (%2)")
                                     .arg(DiagnosticText::excerpt(url.toString(), 200),
                                          DiagnosticText::oneLine(url.host()));
            }
            continue;
        }
        if (path->contains(QChar(0)))
            continue;
        // suffix() is what follows the last dot, so "menu.old.JPG" counts as jpg. The name is
        // tested first, so that files of other kinds are not looked up on disk.
        const QString suffix = QFileInfo(*path).suffix().toLower();
        if ((suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png") &&
            RegularFile::isRegular(*path)) {
            return {*path, {}};
        }
    }
    return choice;
}

QString sizeRefusal(QSize size)
{
    // An invalid size means that the reader could not tell it, which is no refusal here;
    // checkEncoded() still goes on to the decode budget.
    if (!size.isValid())
        return {};
    if (size.width() > DecodeBudget::maxSide || size.height() > DecodeBudget::maxSide) {
        return QStringLiteral("the picture is %1x%2 pixels, more than the %3 pixels a side may "
                              "have")
            .arg(size.width())
            .arg(size.height())
            .arg(DecodeBudget::maxSide);
    }
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than an int holds. A picture
    // of exactly maxPixels passes.
    if (qint64(size.width()) * size.height() > DecodeBudget::maxPixels) {
        return QStringLiteral("the picture is %1x%2 pixels, more than the %3 megapixels a picture "
                              "may have")
            .arg(size.width())
            .arg(size.height())
            .arg(DecodeBudget::maxPixels / (1024 * 1024));
    }
    return {};
}

EncodedCheck checkEncoded(const QByteArray &bytes)
{
    EncodedCheck check;
    QByteArray copy = bytes; // QBuffer wants a non-const array; this one is shared, not copied
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader is given no format name and finds it from the bytes, so JPEG data offered as
    // image/png is still reported as "jpeg".
    check.format = reader.format();
    if (check.format.isEmpty()) {
        check.refusal =
            QStringLiteral("the clipboard's picture is no picture that can be read (%1)")
                .arg(DiagnosticText::oneLine(reader.errorString()));
        return check;
    }
    // Set before any refusal, so the caller learns the size of a picture that is turned down too.
    check.size = reader.size();
    check.refusal = sizeRefusal(check.size);
    if (!check.refusal.isEmpty())
        return check;
    // What its decode would take, as for a file chosen.
    if (const Result<DecodeBudget::Header> header = DecodeBudget::checked(buffer, reader); !header)
        check.refusal = header.failure().diagnostic();
    return check;
}

Picture picture(const QMimeData *data)
{
    Picture result;
    // The one look at what the data offers.
    const QStringList formats = data ? data->formats() : QStringList();
    if (formats.isEmpty()) {
        result.noFormats = true;
        // The empty format asks for the reason that concerns the data as a whole rather than one
        // format.
        const QString why = shortfallOf(data, {}).reason;
        result.refusal = !why.isEmpty() ? why
                                        : QStringLiteral("the clipboard holds nothing, or the "
                                                         "program that holds it does not answer");
        return result;
    }
    // A file named wins over a picture of it.
    QString fileRefusal;
    if (formats.contains(uriList)) {
        const FileChoice choice = pictureFile(data->urls());
        result.file = choice.file;
        if (!result.file.isEmpty())
            return result;
        // Held back for now: a picture offered beside the file may still be taken, and this reason
        // is used only when there is none.
        fileRefusal = choice.refusal;
    }
    if (const QString format = encodedImageFormat(formats); !format.isEmpty()) {
        const QByteArray bytes = data->data(format);
        // From here each branch returns. A failed fetch is not followed by a try of another
        // format, which could cost a further wait for the same program.
        if (bytes.isEmpty()) {
            const ClipboardData::Shortfall shortfall = shortfallOf(data, format);
            // The full size is not known here, only a lower bound, hence "at least" in the
            // message; below, the bytes are in hand and the size is exact.
            if (shortfall.tooLarge)
                result.refusal = tooLarge(format, shortfall.atLeast, true);
            else if (!shortfall.reason.isEmpty())
                result.refusal = DiagnosticText::oneLine(shortfall.reason);
            else
                result.refusal = QStringLiteral("the program that holds the clipboard offers a "
                                                "picture (%1) but does not hand it over")
                                     .arg(DiagnosticText::oneLine(format));
            return result;
        }
        if (bytes.size() > maxEncodedBytes) {
            result.refusal = tooLarge(format, bytes.size(), false);
            return result;
        }
        const EncodedCheck check = checkEncoded(bytes);
        result.size = check.size;
        if (!check.refusal.isEmpty()) {
            result.refusal = check.refusal;
            return result;
        }
        // Kept as they came, undecoded, with the format found in the bytes rather than the one the
        // clipboard named.
        result.encoded = bytes;
        result.encodedFormat = check.format;
        return result;
    }
    if (formats.contains(qtImage)) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        result.size = image.size();
        result.refusal = sizeRefusal(image.size());
        // A null image measures 0x0, which sizeRefusal() lets through, so it needs this test of
        // its own. The image is handed on only when neither test objects.
        if (image.isNull())
            result.refusal = QStringLiteral("the clipboard's picture cannot be read");
        else if (result.refusal.isEmpty())
            result.image = image;
        return result;
    }
    // Reached when no picture format was offered. A file that was refused explains more than the
    // list of formats, so its reason goes first.
    result.refusal = !fileRefusal.isEmpty()
                         ? fileRefusal
                         : QStringLiteral("the clipboard holds no picture and no picture file (it "
                                          "offers %1)")
                               .arg(offered(formats));
    return result;
}

} // namespace PastedData
