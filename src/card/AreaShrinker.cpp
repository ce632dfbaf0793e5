#include "card/AreaShrinker.h"

#include <algorithm>
#include <cstring>

// Lengths are counted in units that make both grids whole numbers: along a
// row a source pixel is target-width units long and a result pixel
// source-width units (W), so their overlaps are whole numbers that add up
// to W for each result pixel; down the columns likewise, adding up to H.

AreaShrinker::AreaShrinker(QSize source, QSize target)
    : m_source(source), m_target(target),
      m_scale(1.0 / (double(source.width()) * double(source.height()))),
      m_result(target, QImage::Format_RGB32)
{
    const qint64 w = source.width();
    const qint64 tw = target.width();
    m_columns.reserve(size_t(tw));
    for (qint64 c = 0; c < tw; ++c) {
        const qint64 begin = c * w;
        const qint64 end = begin + w;
        Span span{int(begin / tw), 0, int(m_columnWeights.size())};
        for (qint64 x = span.first; x < w && x * tw < end; ++x) {
            const qint64 overlap = std::min(end, (x + 1) * tw) - std::max(begin, x * tw);
            m_columnWeights.push_back(quint32(overlap));
            ++span.count;
        }
        m_columns.push_back(span);
    }
    for (auto &sums : m_sums)
        sums.assign(size_t(w) * 3, 0);
}

void AreaShrinker::addRgbRow(const uchar *row)
{
    if (isComplete() || m_result.isNull())
        return;
    const qint64 th = m_target.height();
    const qint64 h = m_source.height();
    const qint64 begin = m_sourceRow * th;
    const qint64 end = begin + th;
    const qint64 rowEnd = (m_targetRow + 1) * h; // where the current result row ends
    const size_t n = m_sums[0].size();

    // The part of this row inside the current result row, and the rest
    // (at most one more, since a result row is at least a source row tall).
    const auto here = quint32(std::min(end, rowEnd) - begin);
    quint32 *sums = m_sums[0].data();
    for (size_t i = 0; i < n; ++i)
        sums[i] += here * row[i];
    if (end > rowEnd) {
        const auto below = quint32(end - rowEnd);
        quint32 *next = m_sums[1].data();
        for (size_t i = 0; i < n; ++i)
            next[i] += below * row[i];
    }
    ++m_sourceRow;
    if (end >= rowEnd)
        finishTargetRow();
}

void AreaShrinker::finishTargetRow()
{
    auto *line = reinterpret_cast<QRgb *>(m_result.scanLine(m_targetRow));
    const quint32 *sums = m_sums[0].data();
    for (int c = 0; c < m_target.width(); ++c) {
        const Span &span = m_columns[size_t(c)];
        const quint32 *weight = m_columnWeights.data() + span.weights;
        const quint32 *s = sums + size_t(span.first) * 3;
        quint64 r = 0, g = 0, b = 0;
        for (int k = 0; k < span.count; ++k, s += 3) {
            r += quint64(weight[k]) * s[0];
            g += quint64(weight[k]) * s[1];
            b += quint64(weight[k]) * s[2];
        }
        line[c] = qRgb(int(double(r) * m_scale + 0.5), int(double(g) * m_scale + 0.5),
                       int(double(b) * m_scale + 0.5));
    }
    std::swap(m_sums[0], m_sums[1]);
    std::fill(m_sums[1].begin(), m_sums[1].end(), 0);
    ++m_targetRow;
}
