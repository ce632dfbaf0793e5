#pragma once

#include "export/CapturedCard.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QWidget>

class PreviewPicture;

// Opens the preview of a captured card over page's window. The future
// finishes when the user closes the preview (back arrow or Escape); it is
// cancelled when the window goes away or the program quits first.
QFuture<void> openPreview(QWidget *page, const CapturedCard &card);

// The preview: a page of its own laid over the whole window of the page, with
// a title bar and the captured picture. It takes all input of the window
// beneath while it is open.
class PreviewOverlay : public QWidget
{
    Q_OBJECT
public:
    PreviewOverlay(QWidget *page, const CapturedCard &card, bool windowButtons);
    ~PreviewOverlay() override;

    QFuture<void> closed();
    PreviewPicture *picture() const { return m_picture; }

public slots:
    void dismiss();
    // "Opslaan als PDF" (Ctrl+S): the captured card as an A4 page in
    // "menu.pdf". Only for a card captured with its content.
    void savePdf();
    // "Afdrukken…" (Ctrl+P): the print dialog, then the captured card on A4.
    void print();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void abandon();
    static QWidget *noteHost(PreviewOverlay *preview, QWidget *page);

    PreviewPicture *m_picture;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_page;
    CardContent m_content; // what the PDF and print show: the card as captured
    QPromise<void> m_closed;
};
