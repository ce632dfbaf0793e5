#pragma once

#include <QFuture>
#include <QSizeF>
#include <QString>

class WindowService;

// The fixed configuration of the main window at start, and its show step.
namespace WindowSetup {

inline const QString windowTitle = QStringLiteral("Veltra - menukaarten generator");
constexpr qreal minimumWidth = 800;
constexpr qreal minimumHeight = 950;

// The minimum size requested on a screen whose work area is available: in
// each dimension the fixed minimum, or the work area where that is smaller.
QSizeF boundedMinimumSize(QSizeF available);

// Brings the window into the normal state, applies the settings, then shows
// and focuses it. Each request waits for the one before; a failed request
// ends the sequence quietly. Once the minimum size has been set, it is
// requested again whenever the window's screen or work area changes what
// it must be. The future finishes when the show step has
// been requested (or the sequence ended).
QFuture<void> run(WindowService &service);

// Restores a minimised window, then shows it as the active window; the
// focus request goes out right after the show starts, without waiting.
void showAndFocus(WindowService &service);

} // namespace WindowSetup
