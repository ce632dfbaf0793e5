#pragma once

#include <QFuture>
#include <QString>

class WindowService;

// The fixed configuration of the main window at start, and its show step.
namespace WindowSetup {

inline const QString windowTitle = QStringLiteral("Veltra - menukaarten generator");
constexpr qreal minimumWidth = 800;
constexpr qreal minimumHeight = 950;

// Brings the window into the normal state, applies the settings, then shows
// and focuses it. Each request waits for the one before; a failed request
// ends the sequence quietly. The future finishes when the show step has
// been requested (or the sequence ended).
QFuture<void> run(WindowService &service);

// Restores a minimised window, then shows it as the active window; the
// focus request goes out right after the show starts, without waiting.
void showAndFocus(WindowService &service);

} // namespace WindowSetup
