#pragma once

#include <QImage>
#include <QSize>
#include <vector>

// Shrinks a picture whose pixels arrive a row (or a part of a row) at a
// time: each pixel of the result is the average of the picture's pixels it
// covers, their colours weighted by their alpha. Keeps per target pixel the
// sums of alpha-weighted colour, of alpha, and the count.
class AveragingShrinker
{
public:
    // target must not be larger than source.
    AveragingShrinker(QSize source, QSize target);

    // count pixels of row y, at x0, x0 + dx, x0 + 2 dx...
    void add(int y, int x0, int dx, const QRgb *pixels, int count);

    // Premultiplied where any pixel is not opaque, RGB32 otherwise.
    QImage result() const;

private:
    QSize m_source;
    QSize m_target;
    std::vector<int> m_column;
    std::vector<quint64> m_sums;
};
