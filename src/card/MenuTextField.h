#pragma once

#include <QPlainTextEdit>

// A slot's multi-line text: no frame and no fill, so the text stands on the
// band's white; font size 14; wraps at its width; exactly five lines tall
// whatever it holds, further lines scroll inside it. Only lines that fit
// whole are painted, so no slice of the next line shows below the fifth.
// Page Up and Page Down are left to the page, which scrolls the card with
// them, and so is a wheel turned with Shift, which scrolls the card sideways.
//
// It holds at most maxLength characters, whether typed, pasted or dropped:
// the five lines show about 150, so no menu text comes near 2000, while a
// megabyte pasted by mistake would make every key press wait for the layout
// of one endless line. What does not fit is left out, with one diagnostic
// line; at the limit a key press stays as quick as ever (a few ms even for
// 2000 characters without a space to wrap at).
class MenuTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int visibleLines = 5;
    static constexpr int maxLength = 2000;

    explicit MenuTextField(const QString &hint, QWidget *parent = nullptr);

    // Lines as the owner sees them (each row of a wrapped line is one) that
    // lie above and below the ones the field shows whole: no picture, PDF or
    // print of the card holds them.
    struct HiddenLines
    {
        int above = 0;
        int below = 0;
        // The first and the last row shown whole, in the viewport's
        // coordinates, for what is drawn level with them.
        QRect firstRow;
        QRect lastRow;
        bool operator==(const HiddenLines &other) const
        {
            return above == other.above && below == other.below && firstRow == other.firstRow &&
                   lastRow == other.lastRow;
        }
        bool operator!=(const HiddenLines &other) const { return !(*this == other); }
    };

    // The height that shows exactly visibleLines lines of this field's font.
    int fiveLineHeight() const;
    // The characters the field holds (a line break counts as one).
    int length() const;
    HiddenLines hiddenLines() const { return m_hiddenLines; }

signals:
    // Typing, pasting, scrolling or a new width changed hiddenLines().
    void hiddenLinesChanged();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The lines the viewport shows whole, from its top: how many, and the
    // viewport's height down to the bottom of the last one.
    struct WholeLines
    {
        int count = 0;
        int bottom = 0;
        QRect first;
        QRect last;
    };
    WholeLines wholeLines() const;
    // Down to the last whole line; all of the viewport while the hint shows.
    int wholeLinesBottom() const;
    void countHiddenLines();
    int room() const;
    // What of text fits in place of the selection; reports what is left out.
    QString fitting(const QString &text, const char *how) const;

    HiddenLines m_hiddenLines;
};
