/*
 * Answers whether a face is installed by building a fontconfig pattern and listing the fonts that
 * fit it, after the warm-up has finished. Pattern, property set and result belong to this function
 * and are freed before it returns.
 */
#include "platform/fonts/SystemFonts.h"

#include "platform/fonts/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace SystemFonts {

bool hasFace(const char *family, const char *style, quint32 revision)
{
    FontConfigWarmUp::wait();
    FcPattern *pattern =
        FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_STYLE, FcTypeString, style,
                       FC_WIDTH, FcTypeInteger, FC_WIDTH_NORMAL, FC_FONTVERSION, FcTypeInteger,
                       int(revision), static_cast<char *>(nullptr));
    if (!pattern)
        return false;
    // May be null when memory runs out; the query is then skipped and the answer is no.
    FcObjectSet *wanted = FcObjectSetBuild(FC_FILE, static_cast<char *>(nullptr));
    FcFontSet *found = wanted ? FcFontList(nullptr, pattern, wanted) : nullptr;
    const bool has = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    if (wanted)
        FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return has;
}

} // namespace SystemFonts
