#pragma once

#include <QImage>
#include <QSize>
#include <vector>

// Shrinks an opaque picture whose rows arrive one after another, top to
// bottom: each pixel of the result is the average of the picture's area it
// covers, partly covered pixels counted by the part they cover (as Qt's
// smooth scaling does when it shrinks). Only two rows of sums are held
// besides the result, which is filled row by row as the rows arrive.
class AreaShrinker
{
public:
    // target must be no larger than source in either direction.
    AreaShrinker(QSize source, QSize target);

    // The next row of the picture: source.width() pixels of 8-bit R, G, B.
    void addRgbRow(const uchar *row);

    bool isComplete() const { return m_targetRow >= m_target.height(); }
    // The result (RGB32) once every row has been added; null before, or
    // when there was no memory for it.
    QImage result() const { return isComplete() ? m_result : QImage(); }

private:
    struct Span
    {
        int first;   // the first source pixel the result pixel covers
        int count;   // how many it covers, partly or wholly
        int weights; // where their shares begin in m_columnWeights
    };

    void finishTargetRow();

    QSize m_source;
    QSize m_target;
    std::vector<Span> m_columns;
    std::vector<quint32> m_columnWeights; // shares of each source column, sum W per target column
    std::vector<quint32> m_sums[2]; // per source column and channel: this target row, the next
    int m_sourceRow = 0;
    int m_targetRow = 0;
    double m_scale; // 1 / (W x H): turns a sum of shares back into a channel value
    QImage m_result;
};
