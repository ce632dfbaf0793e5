/*
 * Builds one slot's band from an image area and a text box, and passes clicks and offered pictures
 * on as its own signals with the slot's letter added. An offered picture is only reported: the
 * image changes when showPicture() is called. The row paints the text field's focus line itself,
 * so it filters the field's events to know when to repaint it.
 */
#include "card/SlotRow.h"

#include "card/HiddenLinesMarks.h"
#include "card/MenuTextField.h"
#include "card/SlotDropTarget.h"
#include "card/SlotPictureView.h"
#include "ui/EditingMarks.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

SlotRow::SlotRow(const QString &letter, QWidget *parent)
    : QWidget(parent), m_letter(letter), m_image(new SlotPictureView(this)),
      m_textBox(new QWidget(this)),
      m_heading(new QLabel(QStringLiteral("Menu ") + letter, m_textBox)),
      m_text(new MenuTextField(QStringLiteral("Tekst voor menu ") + letter, m_textBox)),
      m_hiddenLines(new HiddenLinesMarks(m_text, this))
{
    setFixedHeight(rowHeight);
    // Qt no longer clears the background, so paintEvent() must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_image->move(imageLeft, 0);
    connect(m_image, &SlotPictureView::clicked, this, [this] { emit imageAreaClicked(m_letter); });
    // The drop target makes the view its parent and is deleted with it, so no pointer is kept.
    connect(new SlotDropTarget(m_image, QStringLiteral("menu ") + letter),
            &SlotDropTarget::pictureOffered, this,
            [this](const QString &path) { emit pictureOffered(m_letter, path); });
    m_image->setAccessibleName(tr("Afbeelding kiezen voor menu %1").arg(letter));
    m_text->setAccessibleName(tr("Tekst voor menu %1").arg(letter));

    m_textBox->setGeometry(textBoxLeft, 0, textBoxWidth, rowHeight);
    // 250 less 16 on both sides leaves 218 for the heading and the field.
    const int contentWidth = textBoxWidth - 2 * textBoxPaddingX;

    m_heading->setFont(Theme::font(Theme::Text::SlotHeading, m_heading->font()));
    Theme::setColour(m_heading, QPalette::WindowText, Theme::primary());
    m_heading->setGeometry(textBoxPaddingX, textBoxPaddingY, contentWidth,
                           m_heading->sizeHint().height());

    // QRect::bottom() is the last row inside the rectangle, hence the 1: a heading 20 tall from y
    // 10 ends at 29, and the field starts at 30.
    m_text->setGeometry(textBoxPaddingX, m_heading->geometry().bottom() + 1, contentWidth,
                        m_text->height());
    m_text->installEventFilter(this);

    // In the band's white right of the text box.
    constexpr int markGap = 6;
    constexpr int markWidth = 120;
    m_hiddenLines->setGeometry(textBoxLeft + textBoxPaddingX + contentWidth + markGap, m_text->y(),
                               markWidth, m_text->height());
}

QRect SlotRow::textFocusLine() const
{
    // In the text box's left padding, as tall as the field.
    constexpr int inset = 6;
    constexpr int width = 3;
    // The field's y is relative to the text box; it holds for the row as well because the box sits
    // at y 0.
    return QRect(textBoxLeft + inset, m_text->y(), width, m_text->height());
}

void SlotRow::showPicture(const PictureSource &source)
{
    m_image->show(source);
}

void SlotRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_text->hasFocus() && !EditingMarks::hidden(this))
        painter.fillRect(textFocusLine(), Theme::editingMark());
}

bool SlotRow::eventFilter(QObject *watched, QEvent *event)
{
    // Only the line's strip is repainted, and the event still goes on to the field.
    if (watched == m_text &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(textFocusLine());
    return QWidget::eventFilter(watched, event);
}
