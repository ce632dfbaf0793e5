/*
 * Picks colours by shade number and derives palettes and fonts by changing a copy of the base
 * passed in. No state is kept between calls, and only setColour changes a widget.
 */
#include "ui/Theme.h"

#include <QWidget>
#include <array>
#include <utility>

namespace Theme {

QColor orange(int shade)
{
    // The entries carry no alpha byte; QColor::fromRgb ignores alpha, so the colours still come
    // out opaque.
    static constexpr std::array<std::pair<int, QRgb>, 10> swatch{{
        {50, 0xFFF3E0},
        {100, 0xFFE0B2},
        {200, 0xFFCC80},
        {300, 0xFFB74D},
        {400, 0xFFA726},
        {500, 0xFF9800},
        {600, 0xFB8C00},
        {700, 0xF57C00},
        {800, 0xEF6C00},
        {900, 0xE65100},
    }};
    for (const auto &[s, rgb] : swatch) {
        if (s == shade)
            return QColor::fromRgb(rgb);
    }
    // A shade not listed, such as 350, gets the colour of 500, not that of a neighbour.
    return QColor::fromRgb(0xFF9800);
}

QPalette palette(const QPalette &base)
{
    QPalette p = base;
    // No colour group is named, so active, inactive and disabled widgets get the same colour.
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, onPrimary());
    p.setColor(QPalette::Link, orange(800));
    return p;
}

QFont font(Text text, const QFont &base)
{
    int pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    switch (text) {
    case Text::PageTitle:
        pixelSize = 20;
        weight = QFont::Medium;
        break;
    case Text::TitleAction:
    case Text::Note:
        pixelSize = 14;
        weight = QFont::Medium;
        break;
    case Text::SlotHeading:
        pixelSize = 22;
        weight = QFont::Bold;
        break;
    case Text::SlotText:
        pixelSize = 14;
        weight = QFont::Normal;
        break;
    case Text::SlotMark:
        pixelSize = 12;
        weight = QFont::Bold;
        break;
    case Text::NoteDetail:
        pixelSize = 13;
        weight = QFont::Normal;
        break;
    case Text::NoteAction:
        pixelSize = 14;
        weight = QFont::Bold;
        break;
    }
    QFont font = base;
    // Replaces a point size set in base; family and slant stay as base has them.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // The widget's palette can only be read in place, so a copy is changed and set back.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace Theme
