#include "card/MenuTextField.h"

#include "card/PastedData.h"
#include "ui/Theme.h"

#include <QDebug>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <QtMath>

MenuTextField::MenuTextField(const QString &hint, QWidget *parent) : QPlainTextEdit(parent)
{
    setFont(Theme::font(Theme::Text::SlotText, font()));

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

    // Asked for on every change of text and every scroll.
    connect(this, &QPlainTextEdit::updateRequest, this, &MenuTextField::countHiddenLines);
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

int MenuTextField::length() const
{
    // The document ends with one paragraph separator that is not text.
    return document()->characterCount() - 1;
}

int MenuTextField::room() const
{
    // Whatever is selected is replaced by what comes in.
    const QTextCursor cursor = textCursor();
    return maxLength - length() + (cursor.selectionEnd() - cursor.selectionStart());
}

QString MenuTextField::fitting(const QString &text, const char *how) const
{
    const int room = this->room();
    if (text.size() <= room)
        return text;
    int kept = qMax(0, room);
    // Never half a character: a surrogate pair stays whole or goes whole.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    qWarning().noquote() << QStringLiteral("%1: %2 of %3 %4 characters left out; the text holds "
                                           "at most %5")
                                .arg(placeholderText())
                                .arg(text.size() - kept)
                                .arg(text.size())
                                .arg(QLatin1String(how))
                                .arg(maxLength);
    return text.left(kept);
}

bool MenuTextField::canInsertFromMimeData(const QMimeData *source) const
{
    // Asked when the context menu opens and while something is dragged over
    // the field: one look at the formats, where Qt's own would fetch the
    // text too, each a wait on a clipboard owner that does not answer.
    return source && PastedData::offersText(source->formats());
}

void MenuTextField::insertFromMimeData(const QMimeData *source)
{
    // Ctrl+V, the context menu's paste, middle-click and drops all come
    // through here. The data is read once, and Qt's editor gets a plain copy
    // of its text: handed data that offers no format at all (a clipboard
    // whose owner does not answer), Qt 6.4 reads the first of no formats and
    // crashes.
    const PastedData::Text pasted = PastedData::text(source);
    if (pasted.noFormats) {
        qWarning().noquote() << QStringLiteral("%1: nothing pasted: the clipboard holds nothing, "
                                               "or the program that holds it does not answer")
                                    .arg(placeholderText());
        return;
    }
    const QString kept = fitting(pasted.text, "pasted or dropped");
    if (kept.isEmpty())
        return;
    QMimeData plain;
    plain.setText(kept);
    QPlainTextEdit::insertFromMimeData(&plain);
}

void MenuTextField::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::MoveToNextPage || event == QKeySequence::MoveToPreviousPage) {
        event->ignore();
        return;
    }
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = newLine ? QStringLiteral("\n") : event->text();
    const bool inserts = newLine || (!typed.isEmpty() && typed.at(0).isPrint());
    if (inserts && !isReadOnly() && typed.size() > room()) {
        // Full: the key is taken and nothing is added.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MenuTextField::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    const QString kept = commit.isEmpty() ? commit : fitting(commit, "entered");
    if (kept.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

MenuTextField::WholeLines MenuTextField::wholeLines() const
{
    const int height = viewport()->height();
    // A line shows whole when its text ends above the viewport's bottom
    // edge: the test the editor makes when it scrolls the caret's line into
    // view, so the caret's line is always painted.
    const QPointF offset = contentOffset();
    WholeLines whole;
    qreal bottom = 0;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QPointF blockTop = blockBoundingGeometry(block).translated(offset).topLeft();
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QRectF line = layout->lineAt(i).naturalTextRect().translated(blockTop);
            if (line.bottom() >= height) {
                whole.bottom = qCeil(bottom);
                return whole;
            }
            bottom = line.bottom();
            // The first block's rows above the top line are scrolled out.
            if (line.center().y() < 0)
                continue;
            whole.last = line.toAlignedRect();
            if (whole.count++ == 0)
                whole.first = whole.last;
        }
    }
    whole.bottom = height;
    return whole;
}

int MenuTextField::wholeLinesBottom() const
{
    return document()->isEmpty() ? viewport()->height() : wholeLines().bottom;
}

void MenuTextField::countHiddenLines()
{
    HiddenLines hidden;
    if (!document()->isEmpty()) {
        const WholeLines whole = wholeLines();
        // The editor scrolls by rows: its scroll bar counts those above the top one.
        hidden.above = verticalScrollBar()->value();
        hidden.below = qMax(0, document()->lineCount() - hidden.above - whole.count);
        hidden.firstRow = whole.first;
        hidden.lastRow = whole.last;
    }
    if (hidden == m_hiddenLines)
        return;
    m_hiddenLines = hidden;
    emit hiddenLinesChanged();
}

void MenuTextField::paintEvent(QPaintEvent *event)
{
    // The editor paints all that reaches into the viewport, the top of the
    // line below the last whole one included; that strip stays the band's.
    const QRegion whole = event->region() & QRect(0, 0, viewport()->width(), wholeLinesBottom());
    if (whole.isEmpty())
        return;
    QPaintEvent clipped(whole);
    QPlainTextEdit::paintEvent(&clipped);
}

void MenuTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    countHiddenLines();
}

void MenuTextField::wheelEvent(QWheelEvent *event)
{
    // The field never scrolls sideways: Shift and the wheel are the card's.
    if (event->modifiers() & Qt::ShiftModifier) {
        event->ignore();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}
