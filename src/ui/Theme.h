#pragma once

#include <QColor>
#include <QPalette>

// The application's orange colour swatch and the palette built on it.
namespace Theme {

// Shades 50..900 of the orange swatch; shade 500 is the primary colour.
QColor orange(int shade);
inline QColor primary() { return orange(500); }

// Text and icons standing on the primary colour (it is a light colour).
inline QColor onPrimary() { return QColor(0x00, 0x00, 0x00); }

// The standard palette with the orange swatch as its primary colours.
QPalette palette(const QPalette &base);

// Height of a page's title bar and size of a page's main action button.
constexpr int titleBarHeight = 56;
constexpr int actionButtonSize = 56;
constexpr int actionButtonMargin = 16;

} // namespace Theme
