#include "card/MyHomePage.h"

#include "card/CardArea.h"
#include "card/CardSize.h"
#include "card/MyHomePageState.h"
#include "ui/ActionButton.h"
#include "ui/Theme.h"

MyHomePage::MyHomePage(const QString &title, QWidget *parent)
    : QWidget(parent), title(title), m_state(createState())
{
    m_state->build();
}

MyHomePageState *MyHomePage::createState()
{
    return new MyHomePageState(this);
}

void MyHomePage::prepareFirstPaint()
{
    // The card fills the page below the title bar.
    CardArea::prepareBackground(QSizeF(CardSize::size()));
}

void MyHomePage::resizeEvent(QResizeEvent *event)
{
    // The standard place of a page's main action: the button's circle
    // 16 from the right and bottom edges.
    ActionButton *button = m_state->printButton();
    const int shadow = (button->width() - Theme::actionButtonSize) / 2;
    const int offset = Theme::actionButtonMargin + Theme::actionButtonSize + shadow;
    button->move(width() - offset, height() - offset);
    QWidget::resizeEvent(event);
}
