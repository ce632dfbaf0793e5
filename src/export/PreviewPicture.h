#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// The area below the preview's title bar: the picture centred on the
// window colour, one picture pixel per physical pixel at the picture's own
// device pixel ratio, reduced proportionally when it does not fit and never
// enlarged.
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

    QImage m_image;
    QLabel *m_label;
};
