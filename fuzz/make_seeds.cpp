// Writes the seed corpus of every fuzz target, and the crafted files that
// once made the PNG reader fail, into OUT/<target>/ and
// OUT/regressions/<target>/. scripts/fuzz --seeds merges them into the
// committed corpus, keeping only the files that add coverage.
//     fuzz_seeds OUT
#include "JpegFixtures.h"
#include "PngFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Builds small inputs in memory, or through a scratch file for the PNGs, and writes each in the
// byte layout its fuzz target takes apart. One function per kind of input makes its list and
// passes every entry to save(), which reports a failure; false then travels up through && to
// main() and stops the rest. The functions share only this output folder, which main() must set
// and create before it calls them, because smallPng() writes straight into it.
QString g_out;

// Replaces a file of the same name, so a second run into the same OUT renews the seeds. The folder
// may be nested, as regressions/png_shrink is.
bool save(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString dir = g_out + QLatin1Char('/') + folder;
    QFile file(dir + QLatin1Char('/') + name);
    // The order matters: the folder has to exist before the file can be opened in it. A write that
    // takes fewer bytes than given counts as a failure too, so that no shortened seed passes for a
    // whole one.
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// A file that cannot be opened gives empty bytes, the same as an empty file; pngSeeds() takes
// empty bytes as a failure.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small PNG of every kind: 9x7, so that the rows use all five filters.
QByteArray smallPng(const PngFixtures::Format &format, const QByteArray &transparency, quint32 seed)
{
    // A scratch file, because the fixture writes to a path and not to memory. Each call uses the
    // same name, so calls must not overlap.
    const QString path = g_out + QStringLiteral("/seed.png");
    // A fixed seed gives the same samples on each run, so the corpus does not change without
    // cause.
    QRandomGenerator random(seed);
    // The largest sample the depth can hold: 1 at depth 1, 255 at depth 8, 65535 at depth 16.
    const quint16 top = quint16((1u << format.depth) - 1);
    // Only colour type 3 has a palette. It gets as many entries as the depth can index, but at
    // most five: 2 at depth 1, 4 at depth 2, 5 at depths 4 and 8.
    const int entries = format.colourType == 3 ? qMin(1 << format.depth, 5) : 0;
    QList<QPair<QByteArray, QByteArray>> extra;
    if (entries) {
        QByteArray palette;
        // Distinct colours, each byte taken modulo 256: entry 4 is 204, 95 and 104, the last from
        // 360.
        for (int i = 0; i < entries; ++i)
            palette += QByteArray(1, char(i * 51)) + char(255 - i * 40) + char(i * 90);
        extra.append({"PLTE", palette});
    }
    // Appended after PLTE, as the PNG format wants tRNS to follow the palette it refers to.
    if (!transparency.isEmpty())
        extra.append({"tRNS", transparency});
    PngFixtures::write(
        path, 9, 7, format,
        [&](int, int, quint16 *s) {
            // All four samples are filled whatever the colour type. A palette index stays below
            // the number of entries, so no pixel points past the palette; other samples run from 0
            // to top inclusive.
            for (int k = 0; k < 4; ++k) {
                const quint32 r = random.generate();
                s[k] = quint16(entries ? r % entries : r % (quint32(top) + 1));
            }
        },
        extra);
    const QByteArray png = fileBytes(path);
    // Removed at once, so that the scratch file is not left among the seeds in OUT.
    QFile::remove(path);
    return png;
}

// Big-endian, as PNG stores numbers: 300 becomes the bytes 01 2c. A tRNS colour key takes two
// bytes per sample even at depth 8, so the key 3 is 00 03.
QByteArray be16(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xff);
}

bool pngSeeds()
{
    struct Kind
    {
        const char *name;
        int colourType;
        int depth;
        QByteArray transparency;
    };
    // The transparency is a colour key for grey and RGB, and a list of alpha values for palettes.
    // Such a list may be shorter than the palette: table8 gives three values for five entries, and
    // the other two stay opaque.
    const QList<Kind> kinds{
        {"grey1", 0, 1, {}},
        {"grey2", 0, 2, {}},
        {"grey4", 0, 4, {}},
        {"grey8", 0, 8, {}},
        {"grey16", 0, 16, {}},
        {"grey8-key", 0, 8, be16(3)},
        {"grey16-key", 0, 16, be16(300)},
        {"table1", 3, 1, {}},
        {"table2", 3, 2, QByteArray("\x00\x80", 2)},
        {"table4", 3, 4, {}},
        {"table8", 3, 8, QByteArray("\x10\x20\xff", 3)},
        {"rgb8", 2, 8, {}},
        {"rgb16", 2, 16, {}},
        {"rgb8-key", 2, 8, be16(1) + be16(2) + be16(3)},
        {"rgb16-key", 2, 16, be16(1) + be16(2) + be16(3)},
        {"greyalpha8", 4, 8, {}},
        {"greyalpha16", 4, 16, {}},
        {"rgba8", 6, 8, {}},
        {"rgba16", 6, 16, {}},
    };
    // Counts the files written, and serves both as random seed and as source of the options byte.
    // A kind inserted in the middle therefore changes the pixels and target size of all that come
    // after it.
    int n = 0;
    for (const Kind &kind : kinds) {
        for (bool interlaced : {false, true}) {
            const QByteArray png =
                smallPng({kind.colourType, kind.depth, interlaced}, kind.transparency, quint32(n));
            // Every target size in turn; the CRCs are made right by the target.
            const QByteArray options(1, char(n % 4));
            const QString name =
                QStringLiteral("%1%2").arg(kind.name, interlaced ? "-interlaced" : "");
            if (png.isEmpty() || !save(QStringLiteral("png_shrink"), name, options + png))
                return false;
            ++n;
        }
    }
    // Chunks that Qt reads and the reader passes by, data in several chunks,
    // and a file as written (CRCs kept).
    PngFixtures::Chunks chunks = PngFixtures::chunksOf(smallPng({2, 8, false}, {}, 99));
    // Without a palette the data is the chunk right after IHDR. It is copied before the inserts
    // below move it.
    const QByteArray data = chunks[1].second;
    // Both inserts go in at place 1, so the later one ends up first: IHDR, pHYs, tEXt, IDAT, IEND.
    // That puts the data at index 3, where it is replaced by its first third, with the rest
    // inserted at 4.
    chunks.insert(1, qMakePair(QByteArray("tEXt"), QByteArray("Title\0Dagsoep", 13)));
    chunks.insert(1, qMakePair(QByteArray("pHYs"), QByteArray("\0\0\x0b\x13\0\0\x0b\x13\x01", 9)));
    chunks[3] = qMakePair(QByteArray("IDAT"), data.left(data.size() / 3));
    chunks.insert(4, qMakePair(QByteArray("IDAT"), data.mid(data.size() / 3)));
    // An eXIf chunk that turns the picture a quarter clockwise (orientation 6).
    PngFixtures::Chunks turned = PngFixtures::chunksOf(smallPng({2, 8, false}, {}, 98));
    // The 26 bytes are a big-endian TIFF block: its header, one directory entry with tag 0x0112,
    // type 3 (short), count 1 and value 6, then padding and a zero offset for no further
    // directory.
    turned.insert(1, qMakePair(QByteArray("eXIf"),
                               QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06"
                                          "\0\0\0\0\0\0",
                                          26)));
    // Options 4 sets bit 2, which keeps the CRCs, and leaves bits 0-1 at zero, the picture's own
    // size. The second file has all bits clear, so its CRCs are recomputed by the target.
    return save(QStringLiteral("png_shrink"), QStringLiteral("ancillary-and-split-data"),
                QByteArray(1, '\x04') + PngFixtures::assembled(chunks)) &&
           save(QStringLiteral("png_shrink"), QStringLiteral("exif-orientation"),
                QByteArray(1, '\0') + PngFixtures::assembled(turned));
}

// Files whose chunks change the picture's geometry or tables once its data
// has begun: the reader once used freed memory on the first, and read
// beyond its rows on the second.
bool pngRegressions()
{
    // Palette and no transparency, so the chunks are IHDR, PLTE and IDAT in that order; the
    // indexes below depend on it. Depth 2 gives a palette of four entries, 12 bytes.
    const PngFixtures::Chunks table = PngFixtures::chunksOf(smallPng({3, 2, false}, {}, 7));
    const QByteArray header = table[0].second, palette = table[1].second, data = table[2].second;
    // The same format and larger (the decoder went on into a freed shrinker),
    // or another format (it read its rows beyond their end).
    const QByteArray larger = PngFixtures::header(300, 200, {3, 2, false});
    // Sixteen-bit RGBA takes 8 bytes a pixel, so a row of 300 is 2400 bytes, where a row of the
    // first header's 9 two-bit pixels is 3.
    const QByteArray other = PngFixtures::header(300, 200, {6, 16, false});
    // The picture's own size as target, taken from the first IHDR and so 9x7, with the CRCs made
    // right.
    const QByteArray options(1, '\0');
    using PngFixtures::assembled;
    const auto c = [](const char *type, const QByteArray &bytes) {
        return qMakePair(QByteArray(type), bytes);
    };
    // Each file halves the data and puts the late chunk between the halves, so that decoding has
    // begun when it arrives and still has data to come. The late PLTE has one entry instead of
    // four; the late tRNS makes all four transparent.
    return save(QStringLiteral("regressions/png_shrink"), QStringLiteral("second-ihdr-after-idat"),
                options + assembled({c("IHDR", header), c("PLTE", palette),
                                     c("IDAT", data.left(data.size() / 2)), c("IHDR", larger),
                                     c("IDAT", data.mid(data.size() / 2)), c("IEND", {})})) &&
           save(QStringLiteral("regressions/png_shrink"),
                QStringLiteral("second-ihdr-of-another-format-after-idat"),
                options + assembled({c("IHDR", header), c("PLTE", palette),
                                     c("IDAT", data.left(data.size() / 2)), c("IHDR", other),
                                     c("IDAT", data.mid(data.size() / 2)), c("IEND", {})})) &&
           save(QStringLiteral("regressions/png_shrink"), QStringLiteral("plte-after-idat"),
                options +
                    assembled({c("IHDR", header), c("PLTE", palette),
                               c("IDAT", data.left(data.size() / 2)), c("PLTE", palette.left(3)),
                               c("IDAT", data.mid(data.size() / 2)), c("IEND", {})})) &&
           save(QStringLiteral("regressions/png_shrink"), QStringLiteral("trns-after-idat"),
                options + assembled({c("IHDR", header), c("PLTE", palette),
                                     c("IDAT", data.left(data.size() / 2)),
                                     c("tRNS", QByteArray(4, '\0')),
                                     c("IDAT", data.mid(data.size() / 2)), c("IEND", {})}));
}

bool dialogSeeds()
{
    // The first byte is the target's options: 0 one path, 1 several, 2 an osascript answer, 3
    // both. The boot volume's name follows up to the first line break, empty for the zenity
    // answers. In mac-several, byte 3 and "HD" mean several aliases with HD as boot volume.
    const QList<QPair<QString, QByteArray>> answers{
        {"zenity", QByteArray("\0\n/home/ann/Afbeeldingen/soep.jpg\n", 35)},
        {"zenity-several", QByteArray("\1\n/home/ann/a.png\n/home/ann/b b.jpg\n", 36)},
        {"cancelled", QByteArray("\0\n", 2)},
        {"line-break-in-name", QByteArray("\0\n/home/ann/twee\nregels.png\n", 29)},
        {"latin1-name", QByteArray("\0\n/home/ann/caf\xe9.png\n", 22)},
        {"nul-in-answer", QByteArray("\0\n/home/ann/red.jpg\0junk\n", 26)},
        {"mac-alias", QByteArray("\2Macintosh HD\nalias Macintosh HD:Users:ann:soep.jpg\n", 52)},
        {"mac-other-volume", QByteArray("\2Macintosh HD\nalias Data:Foto's:a/b.png\n", 41)},
        {"mac-several",
         QByteArray("\3HD\nalias HD:Users:a.png, alias Data:b.jpg, alias HD:map:\n", 59)},
        {"mac-parent", QByteArray("\2HD\nalias HD::x.png\n", 20)},
    };
    for (const auto &[name, bytes] : answers) {
        if (!save(QStringLiteral("dialog_answers"), name, bytes))
            return false;
    }
    return true;
}

bool dropSeeds()
{
    // Half-transparent, so that the picture carries an alpha channel into the encoders.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 30, 40, 128));
    QByteArray png, bmp;
    {
        // The buffer writes into the byte array outside this block and is gone before the array is
        // used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
    }
    // A PNG whose header declares 60000x60000 pixels, with no picture data.
    const QByteArray tooLarge = PngFixtures::assembled(
        {qMakePair(QByteArray("IHDR"), PngFixtures::header(60000, 60000, {})),
         qMakePair(QByteArray("IEND"), QByteArray())});
    // The drops only name files in this folder; nothing here creates them.
    const QByteArray folder("file:///tmp/menukaart-fuzz-drop/");
    // A line of two dashes separates the parts of a drop: file or web addresses, each ended by CR
    // LF, then text, then picture bytes, and in some a format name. A part left empty keeps its
    // separator, so that later parts hold their place.
    const QList<QPair<QString, QByteArray>> drops{
        {"one-file", folder + "soep.png\r\n"},
        {"second-is-picture",
         "# a comment\r\n" + folder + "menu.txt\r\n" + folder + "Kaart.JPEG\r\n"},
        {"folder-named-png", folder + "map.png\r\n"},
        {"web-address", "https://example.org/soep.png\r\n"},
        {"text-only", "\n--\nDagsoep\n--\n"},
        {"copied-png", "\n--\n\n--\n" + png},
        {"copied-bmp", "\n--\n\n--\n" + bmp},
        {"percent-encoded", folder + "kaart%20%C3%A9.png\r\n\n--\nkaart\n--\n" + png},
        {"png-bytes", "\n--\n\n--\n" + png + "\n--\nimage/png"},
        {"bmp-bytes", "\n--\n\n--\n" + bmp + "\n--\nimage/bmp"},
        {"png-bytes-too-large", "\n--\n\n--\n" + tooLarge + "\n--\nimage/png"},
        {"offered-not-handed", "\n--\n\n--\n\n--\nimage/png"},
        {"nul-in-path", "file:///tmp/menukaart-fuzz-drop/soep.png%00.txt\r\n"},
    };
    for (const auto &[name, bytes] : drops) {
        if (!save(QStringLiteral("slot_drop"), name, bytes))
            return false;
    }
    return true;
}

bool jpegSeeds()
{
    using namespace JpegFixtures;
    // The factors keep each channel within a byte over 40x24: red reaches 234, green 230, and blue
    // falls to 138.
    QImage photo(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 6, y * 10, 255 - x * 3));
    QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    // A progressive frame (marker 0xc2) with one component and 120 scans, which exercises the
    // target's check that the scans counted, times 4, do not exceed the file's size.
    QByteArray manyScans = soi() + frameHeader(0xc2, QSize(64, 64), {0x11});
    for (int i = 0; i < 120; ++i)
        manyScans += scan(1, "\x01\xff\x00\x02");
    // The last seed is a PNG because the target hands any bytes to DecodeBudget, not only JPEGs.
    // Its width of 65536 is one more than a JPEG's 16-bit size field can hold.
    const QList<QPair<QString, QByteArray>> seeds{
        {"baseline-420", written(photo, false)},
        {"progressive-420", written(photo, true)},
        {"progressive-grey", written(grey, true)},
        {"bomb-16000-grey", bomb(QSize(16000, 16000), true)},
        {"claims-65535x4096", declaring(written(photo, false), QSize(65535, 4096))},
        {"cut-short", written(photo, true).left(300)},
        {"cmyk-header", soi() + frameHeader(0xc2, QSize(300, 200), {0x11, 0x11, 0x11, 0x11}) +
                            scan(4, "\x12\x34") + eoi()},
        {"many-scans", manyScans + eoi()},
        {"png-header",
         PngFixtures::assembled({qMakePair(QByteArray("IHDR"), PngFixtures::header(65536, 1, {})),
                                 qMakePair(QByteArray("IEND"), QByteArray())})},
    };
    for (const auto &[name, bytes] : seeds) {
        // Empty bytes mean that a fixture could not be made, so the run fails instead of leaving
        // an empty seed.
        if (bytes.isEmpty() || !save(QStringLiteral("jpeg_header"), name, bytes))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 marks a wrong call, 1 a seed that could not be made or written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    g_out = QFile::decodeName(argv[1]);
    // The folder comes first, as smallPng() needs it. The first failure skips what follows, and
    // files already written stay.
    return QDir().mkpath(g_out) && pngSeeds() && pngRegressions() && dialogSeeds() && dropSeeds() &&
                   jpegSeeds()
               ? 0
               : 1;
}
