#pragma once

#include <QFont>

// DejaVu Sans, compiled into the program, so that the card's texts, and so
// "menu.png" and "menu.pdf", look the same on every system whatever fonts it
// has (it is also the face Debian shows for sans-serif text).
namespace ShippedFont {

// `base` in the shipped family; the faces are registered on first use.
QFont applied(const QFont &base);

} // namespace ShippedFont
