/*
 * Marks a widget and all below it through a dynamic property, which hidden() looks for from the
 * widget up through its parents. The guard object sets it when constructed and clears it when
 * destroyed, so the region must outlive the guard.
 */
#include "ui/EditingMarks.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace EditingMarks {

namespace {
constexpr char hiddenProperty[] = "menukaartCaptureRendering";
} // namespace

bool hidden(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(hiddenProperty).toBool())
            return true;
    }
    return false;
}

Hidden::Hidden(QWidget *region) : m_region(region)
{
    m_region->setProperty(hiddenProperty, true);
    QWidget *focus = QApplication::focusWidget();
    if (region->isAncestorOf(focus) &&
        (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))) {
        m_editor = focus;
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focus, &out);
    }
}

Hidden::~Hidden()
{
    // An invalid QVariant removes the dynamic property.
    m_region->setProperty(hiddenProperty, QVariant());
    // An editor deleted or left by the focus meanwhile gets no FocusIn, so no caret appears where
    // the focus is not.
    if (m_editor && m_editor->hasFocus()) {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(m_editor, &in);
    }
}

} // namespace EditingMarks
