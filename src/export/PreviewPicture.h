#pragma once

#include <QImage>
#include <QPair>
#include <QWidget>

class QLabel;

// The area below the preview's title bar: the picture centred on the
// window colour, one picture pixel per physical pixel at the picture's own
// device pixel ratio, reduced proportionally when it does not fit and never
// enlarged. A reduced picture is scaled smoothly on a worker and shown
// when it is ready; the label has its place and size at once.
class PreviewPicture : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPicture(const QImage &image, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    // The captured picture it shows.
    QImage image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    void showPixmap(QPixmap pixmap, qreal screenRatio);
    void updateOpaqueness();
    void scale(QSize pixels, qreal screenRatio);

    QImage m_image;
    QLabel *m_label;
    QPair<QSize, qreal> m_scaling; // the size being scaled to, if any
};
