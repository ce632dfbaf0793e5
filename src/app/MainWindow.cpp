/*
 * Fills a top-level window with the home page, puts the program's icon on as it is shown, and
 * passes the window buttons' visibility on to the page's title bar.
 */
#include "app/MainWindow.h"

#include "app/ProgramIcon.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "ui/TitleBar.h"
#include "ui/WindowEdgeResizer.h"

#include <QVBoxLayout>

MainWindow::MainWindow(MyHomePage *homePage, QWidget *parent)
    : QWidget(parent), m_homePage(homePage)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page a child of this window, which then deletes it.
    layout->addWidget(homePage);
    new WindowEdgeResizer(this);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Before the window is mapped: the window manager shows the icon with it.
    ProgramIcon::apply(this);
    QWidget::showEvent(event);
}

void MainWindow::setWindowButtonsVisible(bool visible)
{
    m_homePage->state()->titleBar()->setWindowButtonsVisible(visible);
}
