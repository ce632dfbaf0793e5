#pragma once

#include <QFuture>
#include <QSizeF>
#include <QString>

class WindowService;

// The configuration of the main window at start, and its show step.
namespace WindowSetup {

// What the program asks of its main window.
struct Settings
{
    QString title;
    QSizeF minimumSize; // logical pixels
};

// The minimum size requested on a screen whose work area is available: in
// each dimension the minimum, or the work area where that is smaller.
QSizeF boundedMinimumSize(QSizeF minimum, QSizeF available);

// Brings the window into the normal state, applies the settings, then shows
// and focuses it. Each request waits for the one before; a failed request
// ends the sequence quietly. Once the minimum size has been set, it is
// requested again whenever the window's screen or work area changes what
// it must be. The future finishes when the show step has
// been requested (or the sequence ended).
QFuture<void> run(WindowService &service, const Settings &settings);

// Restores a minimised window, then shows it as the active window; the
// focus request goes out right after the show starts, without waiting.
void showAndFocus(WindowService &service);

} // namespace WindowSetup
