#pragma once

#include <QImage>
#include <QSize>

// The card's background, the A4 template shipped in the program, at the
// pixel size it is drawn at.
namespace CardBackground {

// The template's own size, read once from its header.
QSize templateSize();

// Which rows of the template scaled to pixels are wanted: an area shows
// only those.
struct Part
{
    QSize pixels;
    int firstRow = 0;
    int endRow = 0;

    bool operator==(const Part &other) const
    {
        return pixels == other.pixels && firstRow == other.firstRow && endRow == other.endRow;
    }
};

// The rows [firstRow, endRow) of the template scaled to pixels. Smaller than
// the template, it is shrunk while it is decoded, row by row (each pixel
// the average of the area it covers), so that neither the whole template
// nor a second copy is ever held, and decoding stops after the last row
// wanted; otherwise it is decoded whole and enlarged smoothly. Any thread.
// A null image when the template cannot be read.
QImage decode(const Part &part);

// Starts decode(part) on a worker, for the first paint of the card to find
// it done; the first take() of that part picks it up. Preparing the part
// being prepared again keeps the decode under way.
void prepare(const Part &part);
// What prepare() made when it was for this part (waiting for it if need
// be), otherwise decode(part) here and now.
QImage take(const Part &part);

} // namespace CardBackground
