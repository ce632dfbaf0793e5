#include "app/MyApp.h"

#include "app/MainWindow.h"
#include "app/ProgramIcon.h"
#include "card/CardSize.h"
#include "card/MyHomePage.h"
#include "ui/ShippedFont.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

static_assert(CardSize::width == MyApp::minimumWindowSize.width() &&
                  CardSize::height + Theme::titleBarHeight == MyApp::minimumWindowSize.height(),
              "the card is the page below its title bar in a window of the smallest size");

std::unique_ptr<MainWindow> MyApp::build() const
{
    // The card's background decodes on a worker meanwhile.
    MyHomePage::prepareFirstPaint();
    // The application's name only: a display name would be appended to
    // every window title.
    QApplication::setApplicationName(applicationTitle);
    // Lets desktops match the window with its installed launcher entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("nl.dorsel.menukaart"));
    // Set when the window is first shown.
    ProgramIcon::startReading();
    // One style everywhere, so the card looks (and exports) the same on every system.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Theme::palette(QApplication::style()->standardPalette()));
    // The same face everywhere, for the same card everywhere.
    QApplication::setFont(ShippedFont::applied(QApplication::font()));
    return std::make_unique<MainWindow>(new MyHomePage(homePageTitle));
}
