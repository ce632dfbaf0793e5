#pragma once

#include "card/CardBackground.h"
#include "export/PreparedCapture.h"
#include "picture/PackedImage.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

class QVBoxLayout;
class SlotRow;

// The card: the A4 template as background, scaled to cover the whole area
// and centred, with the column of slot rows over it. The column is 850
// tall (210 above row A, 18 below each row), follows the area's width and
// is centred vertically; when the area is shorter it is cut evenly above
// and below. A capture finds the template already drawn by a worker.
class CardArea : public QWidget, public PreparedCapture
{
    Q_OBJECT
public:
    static constexpr int columnHeight = 850;
    static constexpr int topSpace = 210;
    static constexpr int rowGap = 18;

    explicit CardArea(QWidget *parent = nullptr);

    // Appends a row to the column, below the rows already there.
    void addRow(SlotRow *row);
    QWidget *column() const { return m_column; }

    // Where the template is drawn: its smallest size that covers the area, centred.
    static QRectF backgroundRect(QSizeF picture, QSizeF area);

    // Starts decoding the template for an area of this logical size on the
    // primary screen, so that the first paint finds it ready.
    static void prepareBackground(QSizeF area);

    // The template drawn into the capture's image on a worker while the
    // capture waits; the render on the UI thread then paints the rest.
    void prepareCapture(QSize pixels, qreal ratio) override;
    QImage renderPrepared(QSize pixels, qreal ratio) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Keeps what a paint took of the template, and packs it on a worker.
    void keepTemplate(const QImage &image);
    // The kept template's size in pixels, whichever way it is held.
    QSize keptSize() const;

    // What the last paint showed of the template, kept for repaints: as
    // decoded until it has been packed, then packed (about a twentieth of the size
    // or less), each paint unpacking the rows it covers.
    CardBackground::Part m_part;
    QImage m_template;
    PackedImage m_packed;
    QFutureWatcher<PackedImage> m_packing;
    qint64 m_packingOf = 0; // the cache key of the image being packed

    // The capture image being prepared, for its size and ratio.
    struct Canvas
    {
        QSize pixels;
        qreal ratio = 0;
        QFuture<QImage> image;
    };
    Canvas m_canvas;
    bool m_templateDrawn = false; // while rendering into a prepared canvas
    QWidget *m_column;
    QVBoxLayout *m_rows;
};
