#pragma once

#include <QFont>

// DejaVu Sans, compiled into the program, so that the card's texts, and so
// "menu.png" and "menu.pdf", look the same on every system whatever fonts it
// has (it is also the face Debian shows for sans-serif text).
namespace ShippedFont {

// `base` in the shipped family. The faces are registered on first use,
// unless the system has the very same faces (family, style, revision).
QFont applied(const QFont &base);

} // namespace ShippedFont
