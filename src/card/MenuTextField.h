#pragma once

#include <QPlainTextEdit>

// A slot's multi-line text: no frame and no fill, so the text stands on the
// band's white; font size 14; wraps at its width; exactly five lines tall
// whatever it holds, further lines scroll inside it. Page Up and Page Down
// are left to the page, which scrolls the card with them.
class MenuTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int visibleLines = 5;
    static constexpr int fontPixelSize = 14;

    explicit MenuTextField(const QString &hint, QWidget *parent = nullptr);

    // The height that shows exactly visibleLines lines of this field's font.
    int fiveLineHeight() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
