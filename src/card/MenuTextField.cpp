#include "card/MenuTextField.h"

#include <QKeyEvent>
#include <QTextLayout>
#include <QtMath>

MenuTextField::MenuTextField(const QString &hint, QWidget *parent) : QPlainTextEdit(parent)
{
    QFont f = font();
    f.setPixelSize(fontPixelSize);
    setFont(f);

    setPlaceholderText(hint);
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);

    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setInputMethodHints(Qt::ImhNoPredictiveText);
    // Tab moves on to the next control; Enter still starts a new line.
    setTabChangesFocus(true);
    setFixedHeight(fiveLineHeight());
}

int MenuTextField::fiveLineHeight() const
{
    // A line as the editor lays it out, which can be a pixel taller than
    // the font's line spacing.
    QTextLayout sample(QStringLiteral("Mg"), font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    sample.endLayout();
    const int margins = 2 * int(document()->documentMargin()) + 2 * frameWidth() +
                        contentsMargins().top() + contentsMargins().bottom();
    // The editor counts a line as visible only with one pixel to spare.
    return qCeil(visibleLines * line.height()) + margins + 1;
}

void MenuTextField::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::MoveToNextPage || event == QKeySequence::MoveToPreviousPage) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
