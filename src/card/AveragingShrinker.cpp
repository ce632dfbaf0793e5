/*
 * Sums every source pixel into the one target pixel it falls in, and divides only in result().
 * Rows may therefore come in any order or in parts, but a pixel added twice counts twice.
 */
#include "card/AveragingShrinker.h"

AveragingShrinker::AveragingShrinker(QSize source, QSize target)
    : m_source(source), m_target(target), m_column(size_t(source.width())),
      m_sums(size_t(target.width()) * size_t(target.height()) * 5, 0)
{
    for (int x = 0; x < source.width(); ++x)
        m_column[size_t(x)] = int(qint64(x) * target.width() / source.width());
}

void AveragingShrinker::add(int y, int x0, int dx, const QRgb *pixels, int count)
{
    // Rounds down, so the last row stays inside: row 9 of 10 shrunk to 4 gives 36 / 10 = 3.
    const int ty = int(qint64(y) * m_target.height() / m_source.height());
    quint64 *row = m_sums.data() + size_t(ty) * size_t(m_target.width()) * 5;
    for (int i = 0, x = x0; i < count; ++i, x += dx) {
        const QRgb p = pixels[i];
        const quint64 a = qAlpha(p);
        quint64 *sum = row + size_t(m_column[size_t(x)]) * 5;
        sum[0] += qRed(p) * a;
        sum[1] += qGreen(p) * a;
        sum[2] += qBlue(p) * a;
        sum[3] += a;
        sum[4] += 1;
    }
}

QImage AveragingShrinker::result() const
{
    QImage image(m_target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    bool opaque = true;
    const quint64 *sum = m_sums.data();
    for (int y = 0; y < m_target.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < m_target.width(); ++x, sum += 5) {
            // A target pixel that received nothing comes out transparent instead of dividing by
            // zero.
            const quint64 n = qMax<quint64>(sum[4], 1);
            const auto round = [](quint64 value, quint64 by) {
                return uint((value + by / 2) / by);
            };
            const uint a = round(sum[3], n);
            opaque = opaque && a == 255;
            // Colour sums carry alpha as a factor up to 255, hence 255 * n: red 200 at alpha 128
            // averaged with a clear pixel gives 25600 / 510, so 50, at alpha 64.
            line[x] = qRgba(qMin(round(sum[0], 255 * n), a), qMin(round(sum[1], 255 * n), a),
                            qMin(round(sum[2], 255 * n), a), a);
        }
    }
    return opaque ? image.convertToFormat(QImage::Format_RGB32) : image;
}
