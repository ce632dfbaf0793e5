#pragma once

#include "platform/window/WindowSetup.h"

#include <QSizeF>
#include <QString>
#include <memory>

class MainWindow;

// The application shell: its title, its colour theme and its home page,
// the menu card page.
class MyApp
{
public:
    static inline const QString applicationTitle = QStringLiteral("Dorsel menukaart");
    static inline const QString homePageTitle = QStringLiteral("Veltra - menukaarten generator");

    // The main window: titled as its page, and never smaller than 800x950
    // logical pixels, the card's size with the page's title bar above it.
    static constexpr QSizeF minimumWindowSize{800, 950};
    static inline const WindowSetup::Settings window{homePageTitle, minimumWindowSize};

    MyApp() = default;

    // Applies the title and theme to the running application and builds the
    // main window holding the home page.
    std::unique_ptr<MainWindow> build() const;
};
