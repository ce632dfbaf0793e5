/*
 * Shows beside a text field how many of its lines are scrolled out of sight, and tells screen
 * readers the same. The field does the counting and signals each change; follow() then sets the
 * words and visibility of both labels and place() lines them up with the field's rows. A resize of
 * this widget only needs place(), as the counts stay as they were.
 */
#include "card/HiddenLinesMarks.h"

#include "card/MenuTextField.h"
#include "ui/EditingMarkLabel.h"
#include "ui/Theme.h"

namespace {

QString lines(int count)
{
    return count == 1 ? QStringLiteral("1 regel") : QStringLiteral("%1 regels").arg(count);
}

QLabel *markLabel(QWidget *parent)
{
    auto *label = new EditingMarkLabel(parent);
    label->setFont(Theme::font(Theme::Text::SlotMark, label->font()));
    // Placed over a row of the field's text, its words level with the row's.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Theme::setColour(label, QPalette::WindowText, Theme::editingMark());
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

// "<arrow> <lines>" while some are hidden, named in words for screen readers.
void mark(QLabel *label, const QString &arrow, int count, const QString &words)
{
    label->setVisible(count > 0);
    label->setText(count > 0 ? arrow + QLatin1Char(' ') + lines(count) : QString());
    label->setAccessibleName(words);
}

} // namespace

HiddenLinesMarks::HiddenLinesMarks(MenuTextField *field, QWidget *parent)
    : QWidget(parent), m_field(field), m_above(markLabel(this)), m_below(markLabel(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(field, &MenuTextField::hiddenLinesChanged, this, &HiddenLinesMarks::follow);
    // The signal comes only on a change, so the state the field already has is read once here.
    follow();
}

QString HiddenLinesMarks::description(int above, int below)
{
    // Each side is named only when it hides something, so " en " appears only between two parts: 0
    // and 2 give "2 regels eronder niet zichtbaar".
    QStringList parts;
    if (above > 0)
        parts << lines(above) + QStringLiteral(" erboven");
    if (below > 0)
        parts << lines(below) + QStringLiteral(" eronder");
    return parts.isEmpty() ? QString()
                           : parts.join(QStringLiteral(" en ")) + QStringLiteral(" niet zichtbaar");
}

void HiddenLinesMarks::follow()
{
    const MenuTextField::HiddenLines hidden = m_field->hiddenLines();
    mark(m_above, QStringLiteral("▲"), hidden.above, description(hidden.above, 0));
    mark(m_below, QStringLiteral("▼"), hidden.below, description(0, hidden.below));
    // Away while it says nothing: the note after a save keeps clear of it.
    setVisible(hidden.above > 0 || hidden.below > 0);
    place();
    const QString words = description(hidden.above, hidden.below);
    setAccessibleDescription(words);
    // The field carries the words too, since it is the one that takes the keyboard focus; with
    // nothing hidden they are empty, which clears an earlier description.
    m_field->setAccessibleDescription(words);
}

void HiddenLinesMarks::resizeEvent(QResizeEvent *)
{
    place();
}

void HiddenLinesMarks::place()
{
    const MenuTextField::HiddenLines hidden = m_field->hiddenLines();
    const QWidget *rows = m_field->viewport();
    const auto rowHere = [&](const QRect &row) {
        // The field's viewport is not an ancestor of this widget, so the row's position goes by
        // way of the window both are in. Only its height on the screen is used; sideways a mark
        // fills this widget.
        const int top = mapFrom(window(), rows->mapTo(window(), row.topLeft())).y();
        return QRect(0, top, width(), row.height());
    };
    m_above->setGeometry(rowHere(hidden.firstRow));
    m_below->setGeometry(rowHere(hidden.lastRow));
}
