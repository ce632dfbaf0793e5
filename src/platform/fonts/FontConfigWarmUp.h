#pragma once

// The system's font configuration, loaded on a thread of its own from the
// very start of the program: on Linux, fontconfig reads its configuration
// files and font caches (a third of the window's start on the UI thread)
// while the application connects to the display. Elsewhere Qt asks the
// system's own font service, and this does nothing.
namespace FontConfigWarmUp {

// Starts the loading; called once, first thing in main().
void begin();

// Returns once what begin() started has finished: before the first font is
// registered or looked up, so that the configuration is loaded only once.
void wait();

} // namespace FontConfigWarmUp
