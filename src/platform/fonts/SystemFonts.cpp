/*
 * Asks fontconfig on Linux whether a face is installed by listing the fonts that match a pattern;
 * on other systems the answer is a plain no. The query relies on FontConfigWarmUp having finished.
 */
#include "platform/fonts/SystemFonts.h"

#include "platform/fonts/FontConfigWarmUp.h"

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

namespace SystemFonts {

#ifdef Q_OS_LINUX

bool hasFace(const char *family, const char *style, quint32 revision)
{
    FontConfigWarmUp::wait();
    FcPattern *pattern =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
                       FC_WIDTH, FcTypeInteger, FC_WIDTH_NORMAL, FC_FONTVERSION, FcTypeInteger,
                       int(revision), static_cast<char *>(nullptr));
    if (!pattern)
        return false;
    // FcFontList() must be told which properties to return. Only the number of matches counts
    // here, so one is enough.
    FcObjectSet *wanted = FcObjectSetBuild(FC_FILE, static_cast<char *>(nullptr));
    FcFontSet *found = wanted ? FcFontList(nullptr, pattern, wanted) : nullptr;
    // No match gives an empty set rather than null, hence the look at nfont.
    const bool has = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    if (wanted)
        FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return has;
}

#else

bool hasFace(const char *, const char *, quint32)
{
    return false;
}

#endif

} // namespace SystemFonts
