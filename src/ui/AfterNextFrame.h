#pragma once

#include <functional>

class QWidget;

// Runs work on the UI thread once the window of widget has painted its next
// frame, so that work started then does not compete with that frame for the
// cores. When no frame comes within latestMs (the window is hidden, or has
// nothing to paint), or the window goes away, work runs then; without a
// window, on the next turn of the event loop. It runs exactly once, unless
// the application ends first.
void afterNextFrame(QWidget *widget, int latestMs, std::function<void()> work);
