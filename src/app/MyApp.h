#pragma once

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

    MyApp() = default;

    // Applies the title and theme to the running application and builds the
    // main window holding the home page.
    std::unique_ptr<MainWindow> build() const;
};
