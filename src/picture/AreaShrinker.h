#pragma once

#include <QImage>
#include <QSize>
#include <vector>

// Shrinks an opaque picture whose rows arrive one after another, top to
// bottom: each pixel of the result is the average of the picture's area it
// covers, partly covered pixels counted by the part they cover (as Qt's
// smooth scaling does when it shrinks). Only two rows of sums are held
// besides the result, which is filled row by row as the rows arrive. Only
// the rows [firstRow, endRow) of the shrunk picture may be asked for: the
// rows above them are passed over, and it is complete after the last.
class AreaShrinker
{
public:
    // target must be no larger than source in either direction.
    AreaShrinker(QSize source, QSize target, int firstRow = 0, int endRow = -1);

    // The next row of the picture: source.width() pixels of 8-bit R, G, B.
    void addRgbRow(const uchar *row);

    bool isComplete() const { return m_targetRow >= m_endRow; }
    // The rows asked for (RGB32) once enough rows have been added; null
    // before, or when there was no memory for them.
    QImage result() const { return isComplete() ? m_result : QImage(); }

private:
    void accumulate(quint16 *sums, const uchar *row, quint16 weight) const;
    void finishTargetRow();

    QSize m_source;
    QSize m_target;
    int m_span = 0;                     // source pixels a result pixel reaches, at most
    std::vector<int> m_first;           // per result column: the first source pixel it covers
    std::vector<quint16> m_weights;     // per result column m_span parts, in fixed point
    std::vector<quint16> m_laneWeights; // the same for the vector loop, when it applies
    std::vector<quint16> m_sums[2];     // per source column and channel: this result row, the next
    int m_firstRow;
    int m_endRow;
    int m_sourceRow = 0;
    int m_targetRow = 0;
    QImage m_result; // the rows asked for
};
