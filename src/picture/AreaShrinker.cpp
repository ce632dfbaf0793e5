#include "picture/AreaShrinker.h"

#include "platform/memory/LargeImage.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// A result row for spans of up to four pixels, a result pixel at a time:
// the four pixels' twelve sums times their weights (laneWeights: per result
// column sixteen, each pixel's weight for its three channels, zeros after),
// in exact 32-bit products, added up per channel. The same values as the
// loops above, in a third of the instructions.
void finishRowOfFour(const quint16 *sums, const int *first, const quint16 *laneWeights, int width,
                     QRgb *line)
{
    constexpr int bits = rowBits + columnBits;
    const __m128i rounding = _mm_set1_epi32(1 << (bits - 1));
    for (int c = 0; c < width; ++c, laneWeights += 16) {
        const quint16 *s = sums + size_t(first[c]) * 3;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 8));
        const __m128i lowWeights = _mm_loadu_si128(reinterpret_cast<const __m128i *>(laneWeights));
        const __m128i highWeights =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(laneWeights + 8));
        const __m128i lowProducts = _mm_mullo_epi16(low, lowWeights);
        const __m128i lowCarries = _mm_mulhi_epu16(low, lowWeights);
        const __m128i highProducts = _mm_mullo_epi16(high, highWeights);
        const __m128i highCarries = _mm_mulhi_epu16(high, highWeights);
        // Pixels 0-3 as channels: p0 = R0 G0 B0 R1, p1 = G1 B1 R2 G2, p2 = B2 R3 G3 B3.
        const __m128i p0 = _mm_unpacklo_epi16(lowProducts, lowCarries);
        const __m128i p1 = _mm_unpackhi_epi16(lowProducts, lowCarries);
        const __m128i p2 = _mm_unpacklo_epi16(highProducts, highCarries);
        // R1 G2 G3 B3: the ones left after lining up R2 G1 B1 and R3 G3 B2.
        const __m128i rest = _mm_unpackhi_epi64(_mm_unpackhi_epi32(p0, p1), p2);
        __m128i total = _mm_add_epi32(p0, rounding);
        total = _mm_add_epi32(total, _mm_shuffle_epi32(p1, _MM_SHUFFLE(3, 1, 0, 2)));
        total = _mm_add_epi32(total, _mm_shuffle_epi32(p2, _MM_SHUFFLE(3, 0, 2, 1)));
        total = _mm_add_epi32(total, _mm_shuffle_epi32(rest, _MM_SHUFFLE(3, 3, 1, 0)));
        // R G B, each below 256, as the bytes of a QRgb (B G R A in memory).
        __m128i bgr = _mm_shuffle_epi32(_mm_srli_epi32(total, bits), _MM_SHUFFLE(3, 0, 1, 2));
        bgr = _mm_packs_epi32(bgr, bgr);
        bgr = _mm_packus_epi16(bgr, bgr);
        line[c] = QRgb(_mm_cvtsi128_si32(bgr)) | 0xff000000u;
    }
}
#endif

void finishRow(int span, const quint16 *sums, const int *first, const quint16 *weights,
               const quint16 *laneWeights, int width, QRgb *line)
{
#if defined(__SSE2__)
    if (laneWeights)
        return finishRowOfFour(sums, first, laneWeights, width, line);
#else
    Q_UNUSED(laneWeights);
#endif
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
      // A large result (the card's template) goes back to the system when freed.
      m_result(LargeImage::make(QSize(target.width(), m_endRow - m_firstRow), QImage::Format_RGB32))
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
#if defined(__SSE2__)
    if (m_span <= 4) {
        m_laneWeights.assign(size_t(tw) * 16, 0);
        for (size_t c = 0; c < size_t(tw); ++c) {
            for (size_t k = 0; k < size_t(m_span); ++k)
                std::fill_n(m_laneWeights.begin() + qsizetype(c * 16 + k * 3), 3,
                            m_weights[c * size_t(m_span) + k]);
        }
    }
#endif
    // Room for the unused parts of the last columns' spans, for whole blocks
    // and for the sixteen sums read at once.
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
        finishRow(m_span, m_sums[0].data(), m_first.data(), m_weights.data(),
                  m_laneWeights.empty() ? nullptr : m_laneWeights.data(), m_target.width(),
                  reinterpret_cast<QRgb *>(m_result.scanLine(m_targetRow - m_firstRow)));
        std::memset(m_sums[0].data(), 0, m_sums[0].size() * sizeof(quint16));
    }
    std::swap(m_sums[0], m_sums[1]);
    ++m_targetRow;
}
