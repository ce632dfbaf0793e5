#include "ui/ShippedFont.h"

#include "platform/fonts/FontConfigWarmUp.h"
#include "platform/memory/ResidentPages.h"

#include <QFontDatabase>
#include <QResource>
#include <QtDebug>

namespace {

QString registeredFamily()
{
    static const QString family = [] {
        QString name;
        FontConfigWarmUp::wait();
        for (const char *file : {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
            // Read where the program holds it: a copy would cost its size
            // (and more) for as long as the program runs.
            const QByteArray data = QResource(QLatin1String(file)).uncompressedData();
            const int id = QFontDatabase::addApplicationFontFromData(data);
            // Registering reads much of the font (600 KB of the two);
            // drawing needs only a few of those pages again.
            ResidentPages::release(data.constData(), data.size());
            if (id < 0)
                qWarning("Could not load the font %s", file);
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
