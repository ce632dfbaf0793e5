#include "ui/ShippedFont.h"

#include "platform/fonts/FontConfigWarmUp.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/TrueTypeHead.h"
#include "platform/memory/ResidentPages.h"

#include <QFontDatabase>
#include <QResource>
#include <QtDebug>

namespace {

struct ShippedFace
{
    const char *file;
    const char *style;
};

const char *const shippedFamily = "DejaVu Sans";
constexpr ShippedFace shippedFaces[] = {{":/fonts/DejaVuSans.ttf", "Book"},
                                        {":/fonts/DejaVuSans-Bold.ttf", "Bold"}};

// Where the program holds the file: a copy would cost its size (and more)
// for as long as the program runs.
QByteArray shippedData(const ShippedFace &face)
{
    return QResource(QLatin1String(face.file)).uncompressedData();
}

// The system's own copies of the very faces shipped, at the same revision,
// draw the same text; registering ours as well (the font database reads
// both files through, milliseconds of every start) would change nothing.
bool systemHasShippedFaces()
{
    for (const ShippedFace &face : shippedFaces) {
        const QByteArray data = shippedData(face);
        const std::optional<quint32> revision =
            TrueTypeHead::revision(data.constData(), data.size());
        // Reading the table directory mapped the pages around it as well.
        ResidentPages::release(data.constData(), data.size());
        if (!revision || !SystemFonts::hasFace(shippedFamily, face.style, *revision))
            return false;
    }
    return true;
}

QString registeredFamily()
{
    static const QString family = [] {
        FontConfigWarmUp::wait();
        if (systemHasShippedFaces())
            return QString::fromLatin1(shippedFamily);
        QString name;
        for (const ShippedFace &face : shippedFaces) {
            const QByteArray data = shippedData(face);
            const int id = QFontDatabase::addApplicationFontFromData(data);
            // Registering reads much of the font (600 KB of the two);
            // drawing needs only a few of those pages again.
            ResidentPages::release(data.constData(), data.size());
            if (id < 0)
                qWarning("Could not load the font %s", face.file);
            else if (name.isEmpty())
                name = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return name;
    }();
    return family;
}

} // namespace

QFont ShippedFont::applied(const QFont &base)
{
    QFont font = base;
    const QString family = registeredFamily();
    if (!family.isEmpty())
        font.setFamilies({family});
    return font;
}
