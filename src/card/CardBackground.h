#pragma once

#include <QImage>
#include <QSize>

// The card's background, the A4 template shipped in the program, at the
// pixel size it is drawn at.
namespace CardBackground {

// The template's own size, read once from its header.
QSize templateSize();

// The template scaled to pixels. Smaller than the template, it is shrunk
// while it is decoded, row by row (each pixel the average of the area it
// covers), so that neither the whole template nor a second copy is ever
// held; otherwise it is decoded whole and enlarged smoothly. Any thread.
// A null image when the template cannot be read.
QImage decode(QSize pixels);

// Starts decode(pixels) on a worker thread, for the first paint of the card
// to find it done; the first take() of that size picks it up.
void prepare(QSize pixels);
// What prepare() made when it was for this size (waiting for it if need
// be), otherwise decode(pixels) here and now.
QImage take(QSize pixels);

} // namespace CardBackground
