#include "platform/fonts/SystemFonts.h"

namespace SystemFonts {

// Qt asks the system's own font service here: the program registers its
// shipped faces.
bool hasFace(const char *, const char *, quint32)
{
    return false;
}

} // namespace SystemFonts
