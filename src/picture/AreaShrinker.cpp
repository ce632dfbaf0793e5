#include "picture/AreaShrinker.h"

#include <algorithm>

// Each result pixel is the weighted sum of the source pixels it covers, the
// weights being the parts of it they cover, in fixed point: down a column
// they add up to 2^8, so a column's sums of 8-bit values fit 16 bits, and
// along a row to 2^12. The weights are rounded from the pixels' exact
// edges, so that they add up exactly. The loops run on fixed counts, for
// the compiler to make them work on many values at a time.

namespace {

constexpr int rowBits = 8;
constexpr int columnBits = 12;
constexpr int block = 16;

// Where a position within a result pixel (0 to length) falls, in fixed point.
quint32 fixedPoint(qint64 position, qint64 length, int bits)
{
    return quint32(((position << bits) + length / 2) / length);
}

template <int Span>
void finishRow(const quint16 *sums, const int *first, const quint16 *weights, int width, QRgb *line)
{
    constexpr int bits = rowBits + columnBits;
    for (int c = 0; c < width; ++c, weights += Span) {
        const quint16 *s = sums + size_t(first[c]) * 3;
        quint32 r = 1u << (bits - 1), g = r, b = r;
        for (int k = 0; k < Span; ++k) {
            r += quint32(weights[k]) * s[3 * k];
            g += quint32(weights[k]) * s[3 * k + 1];
            b += quint32(weights[k]) * s[3 * k + 2];
        }
        line[c] = qRgb(int(r >> bits), int(g >> bits), int(b >> bits));
    }
}

void finishRow(int span, const quint16 *sums, const int *first, const quint16 *weights, int width,
               QRgb *line)
{
    switch (span) {
    case 1:
        return finishRow<1>(sums, first, weights, width, line);
    case 2:
        return finishRow<2>(sums, first, weights, width, line);
    case 3:
        return finishRow<3>(sums, first, weights, width, line);
    case 4:
        return finishRow<4>(sums, first, weights, width, line);
    default:
        break;
    }
    constexpr int bits = rowBits + columnBits;
    for (int c = 0; c < width; ++c, weights += span) {
        const quint16 *s = sums + size_t(first[c]) * 3;
        quint32 r = 1u << (bits - 1), g = r, b = r;
        for (int k = 0; k < span; ++k) {
            r += quint32(weights[k]) * s[3 * k];
            g += quint32(weights[k]) * s[3 * k + 1];
            b += quint32(weights[k]) * s[3 * k + 2];
        }
        line[c] = qRgb(int(r >> bits), int(g >> bits), int(b >> bits));
    }
}

} // namespace

AreaShrinker::AreaShrinker(QSize source, QSize target, int firstRow, int endRow)
    : m_source(source), m_target(target), m_firstRow(qBound(0, firstRow, target.height())),
      m_endRow(endRow < 0 ? target.height() : qBound(m_firstRow, endRow, target.height())),
      m_result(target.width(), m_endRow - m_firstRow, QImage::Format_RGB32)
{
    // Along a row a source pixel is target-width units long and a result
    // pixel source-width units: their edges are whole numbers.
    const qint64 w = source.width();
    const qint64 tw = target.width();
    m_span = int((w + tw - 1) / tw) + 1;
    m_first.reserve(size_t(tw));
    m_weights.assign(size_t(tw) * size_t(m_span), 0);
    for (qint64 c = 0; c < tw; ++c) {
        const qint64 begin = c * w;
        const qint64 first = begin / tw;
        m_first.push_back(int(first));
        quint32 covered = 0;
        for (qint64 x = first; x < w && x * tw < begin + w; ++x) {
            const quint32 edge = fixedPoint(std::min((x + 1) * tw - begin, w), w, columnBits);
            m_weights[size_t(c * m_span + x - first)] = quint16(edge - covered);
            covered = edge;
        }
    }
    // Room for the unused parts of the last columns' spans, and for whole blocks.
    const size_t values = size_t(w) * 3;
    for (auto &sums : m_sums)
        sums.assign(values + size_t(m_span) * 3 + block, 0);
}

void AreaShrinker::addRgbRow(const uchar *row)
{
    if (isComplete() || m_result.isNull())
        return;
    // Down a column a source row is target-height units tall and a result
    // row source-height units (H).
    const qint64 th = m_target.height();
    const qint64 h = m_source.height();
    const qint64 begin = qint64(m_sourceRow) * th - qint64(m_targetRow) * h;
    const qint64 end = begin + th;

    // The part of this row inside the current result row, and the rest
    // (at most one more, since a result row is at least a source row tall);
    // nothing for the rows above those asked for.
    if (m_targetRow >= m_firstRow) {
        accumulate(
            m_sums[0].data(), row,
            quint16(fixedPoint(std::min(end, h), h, rowBits) - fixedPoint(begin, h, rowBits)));
    }
    if (end > h && m_targetRow + 1 >= m_firstRow)
        accumulate(m_sums[1].data(), row, quint16(fixedPoint(end - h, h, rowBits)));
    ++m_sourceRow;
    if (end >= h)
        finishTargetRow();
}

void AreaShrinker::accumulate(quint16 *__restrict sums, const uchar *__restrict row,
                              quint16 weight) const
{
    const size_t n = size_t(m_source.width()) * 3;
    size_t i = 0;
    for (; i + block <= n; i += block) {
        for (int j = 0; j < block; ++j)
            sums[i + j] = quint16(sums[i + j] + weight * row[i + j]);
    }
    for (; i < n; ++i)
        sums[i] = quint16(sums[i] + weight * row[i]);
}

void AreaShrinker::finishTargetRow()
{
    if (m_targetRow >= m_firstRow) {
        finishRow(m_span, m_sums[0].data(), m_first.data(), m_weights.data(), m_target.width(),
                  reinterpret_cast<QRgb *>(m_result.scanLine(m_targetRow - m_firstRow)));
        std::fill(m_sums[0].begin(), m_sums[0].end(), 0);
    }
    std::swap(m_sums[0], m_sums[1]);
    ++m_targetRow;
}
