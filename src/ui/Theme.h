#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The application's orange colour swatch, the palette built on it, the
// colours of the dark note and the sizes and weights of its texts.
namespace Theme {

// Shades 50..900 of the orange swatch; shade 500 is the primary colour.
QColor orange(int shade);
inline QColor primary()
{
    return orange(500);
}

// Text and icons standing on the primary colour (it is a light colour).
inline QColor onPrimary()
{
    return QColor(0x00, 0x00, 0x00);
}

// The standard palette with the orange swatch as its primary colours.
QPalette palette(const QPalette &base);

// The dark surface of a note (the saved-file note) and the texts on it.
inline QColor noteSurface()
{
    return QColor(0x32, 0x32, 0x32);
}
inline QColor onNoteSurface()
{
    return QColor(0xff, 0xff, 0xff);
}
inline QColor noteSecondaryText()
{
    return QColor(0xd0, 0xd0, 0xd0);
}
// The mark of a note that tells of a failure.
inline QColor failureAccent()
{
    return QColor(0xe5, 0x73, 0x73);
}

// The marks of editing that the pages draw themselves (focus, lines out of
// view): on screen only, never in a picture of the card.
inline QColor editingMark()
{
    return orange(800);
}

// One ring of a round action button's shadow; rings overlap to fade it out.
inline QColor shadowRing()
{
    return QColor(0, 0, 0, 10);
}

// Every kind of text of the pages with a size and weight of its own.
enum class Text {
    PageTitle,   // a title bar's title
    TitleAction, // a text button in a title bar
    SlotHeading, // "Menu A" above a slot's text
    SlotText,    // the menu text a user types in a slot
    SlotMark,    // beside it on screen: "▼ 3 regels"
    Note,        // what a note says
    NoteDetail,  // the folder below it
    NoteAction,  // the note's button ("Map openen")
};

// The widget's own font (base) at the pixel size and weight of that text.
QFont font(Text text, const QFont &base);

// Sets one colour role of the widget's palette, the rest as it was.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// Height of a page's title bar and size of a page's main action button.
constexpr int titleBarHeight = 56;
constexpr int actionButtonSize = 56;
constexpr int actionButtonMargin = 16;

} // namespace Theme
