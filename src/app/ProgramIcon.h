#pragma once

class QWidget;

// The program's icon, at the sizes rendered from its SVG at build time. Its
// pictures are read on a worker while the window is made, and the icon is
// on the first window before that is shown, for the window manager to have
// it when the window appears.
namespace ProgramIcon {

// Starts reading the icon's pictures (once).
void startReading();

// Sets the icon (once) on window, about to be shown, and on the
// application for the windows after it, waiting for the pictures if they
// are still being read.
void apply(QWidget *window);

} // namespace ProgramIcon
