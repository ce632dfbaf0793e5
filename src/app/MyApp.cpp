#include "app/MyApp.h"

#include "app/MainWindow.h"
#include "card/MyHomePage.h"
#include "ui/ShippedFont.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The program's icon at the sizes rendered from its SVG at build time.
QIcon windowIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/menukaart-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

std::unique_ptr<MainWindow> MyApp::build() const
{
    // The application's name only: a display name would be appended to
    // every window title.
    QApplication::setApplicationName(applicationTitle);
    // Lets desktops match the window with its installed launcher entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("nl.dorsel.menukaart"));
    QApplication::setWindowIcon(windowIcon());
    // One style everywhere, so the card looks (and exports) the same on every system.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Theme::palette(QApplication::style()->standardPalette()));
    // The same face everywhere, for the same card everywhere.
    QApplication::setFont(ShippedFont::applied(QApplication::font()));
    return std::make_unique<MainWindow>(new MyHomePage(homePageTitle));
}
