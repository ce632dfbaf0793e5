#pragma once

#include <QtGlobal>

// Font faces the system itself has. On Linux fontconfig is asked (once its
// configuration has loaded); elsewhere none are known.
namespace SystemFonts {

// Whether the system has the face `style` of `family` at normal width and
// at `revision` (the font's head table revision, as TrueTypeHead reads it).
bool hasFace(const char *family, const char *style, quint32 revision);

} // namespace SystemFonts
