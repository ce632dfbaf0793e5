#pragma once

// The program's icon, at the sizes rendered from its SVG at build time. Its
// pictures are read on a worker while the window is made; the icon is set
// on the application before its first window is shown, for the window
// manager to have it when the window appears.
namespace ProgramIcon {

// Starts reading the icon's pictures (once).
void startReading();

// Sets the icon on the application (once), waiting for the pictures if
// they are still being read.
void apply();

} // namespace ProgramIcon
