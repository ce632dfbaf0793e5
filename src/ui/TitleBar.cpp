#include "ui/TitleBar.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int leadingWidth = 56;
constexpr int titleSpacing = 16;
constexpr int windowButtonWidth = 46;
constexpr int iconSize = 24;
// How long a window manager may take to maximise or restore the window.
constexpr int windowManagerGraceMs = 250;
const char *const restoreGeometryProperty = "menukaartRestoreGeometry";
} // namespace

TitleBar::TitleBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_back(makeButton(tr("Terug"))),
      m_windowButtons(new QWidget(this)), m_maximize(makeButton(tr("Maximaliseren")))
{
    setFixedHeight(Theme::titleBarHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_title->setFont(Theme::font(Theme::Text::PageTitle, m_title->font()));
    Theme::setColour(m_title, QPalette::WindowText, Theme::onPrimary());
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_back->setIcon(Icons::backArrow(Theme::onPrimary()));
    m_back->setFixedSize(leadingWidth, Theme::titleBarHeight);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &TitleBar::backClicked);

    QToolButton *minimize = makeButton(tr("Minimaliseren"));
    minimize->setIcon(Icons::minimize(Theme::onPrimary()));
    connect(minimize, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_maximize, &QToolButton::clicked, this, &TitleBar::toggleMaximized);
    QToolButton *close = makeButton(tr("Sluiten"));
    close->setIcon(Icons::close(Theme::onPrimary()));
    connect(close, &QToolButton::clicked, this, [this] { window()->close(); });
    auto *buttons = new QHBoxLayout(m_windowButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    for (QToolButton *b : {minimize, m_maximize, close}) {
        b->setFixedSize(windowButtonWidth, Theme::titleBarHeight);
        buttons->addWidget(b);
    }
    m_windowButtons->hide();
    updateMaximizeButton();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_back);
    row->addSpacing(titleSpacing);
    row->addWidget(m_title, 1);
    row->addWidget(m_windowButtons);
}

QToolButton *TitleBar::makeButton(const QString &name)
{
    auto *b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolTip(name);
    b->setAccessibleName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString TitleBar::title() const
{
    return m_title->text();
}

void TitleBar::setBackButtonVisible(bool visible)
{
    m_back->setVisible(visible);
}

void TitleBar::setWindowButtonsVisible(bool visible)
{
    m_windowButtons->setVisible(visible);
}

bool TitleBar::windowButtonsVisible() const
{
    return !m_windowButtons->isHidden();
}

QToolButton *TitleBar::addActionButton(const QString &text, const QString &toolTip)
{
    QToolButton *b = makeButton(text);
    b->setText(text);
    b->setToolTip(toolTip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFixedHeight(Theme::titleBarHeight);
    b->setFont(Theme::font(Theme::Text::TitleAction, b->font()));
    Theme::setColour(b, QPalette::ButtonText, Theme::onPrimary());
    b->setMinimumWidth(b->sizeHint().width() + 2 * titleSpacing);
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(row->indexOf(m_windowButtons), b);
    return b;
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::primary());
}

void TitleBar::showEvent(QShowEvent *event)
{
    // Follow the window's state to switch between the maximise and restore icons.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
        updateMaximizeButton();
    }
    QWidget::showEvent(event);
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            updateMaximizeButton();
            clearStaleHover();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            clearStaleHover();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::clearStaleHover()
{
    // When the window moves away under a pointer that stands still, X11
    // reports no leave to the button that was clicked: it would keep its
    // hover highlight until the pointer moves. Tell the window where the
    // pointer is now, so that the toolkit's own enter and leave follow.
    QWindow *handle = window()->windowHandle();
    if (!handle || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint pointer = QCursor::pos();
    const auto buttons = findChildren<QToolButton *>();
    const bool stale = std::any_of(buttons.begin(), buttons.end(), [pointer](QToolButton *b) {
        return b->underMouse() && !b->rect().contains(b->mapFromGlobal(pointer));
    });
    if (!stale)
        return;
    const QPointF local = handle->mapFromGlobal(QPointF(pointer));
    if (QRectF(QPointF(), handle->size()).contains(local)) {
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(pointer), Qt::NoButton,
                         Qt::NoButton, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(handle, &move);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(handle, &leave);
    }
}

void TitleBar::updateMaximizeButton()
{
    const bool maximized = window()->isMaximized();
    const QString name = maximized ? tr("Herstellen") : tr("Maximaliseren");
    m_maximize->setIcon(maximized ? Icons::restore(Theme::onPrimary())
                                  : Icons::maximize(Theme::onPrimary()));
    m_maximize->setToolTip(name);
    m_maximize->setAccessibleName(name);
}

void TitleBar::toggleMaximized()
{
    QWidget *w = window();
    const QRect before = w->geometry();
    QRect fallback;
    if (w->isMaximized()) {
        fallback = w->property(restoreGeometryProperty).toRect();
        w->showNormal();
    } else {
        w->setProperty(restoreGeometryProperty, before);
        fallback = w->screen()->availableGeometry();
        w->showMaximized();
    }
    // Without a window manager the state changes but nothing moves the
    // window: when it still stands where it stood, place it here.
    if (fallback.isValid()) {
        QTimer::singleShot(windowManagerGraceMs, w, [w, before, fallback] {
            if (w->geometry() != before)
                return;
            // Placing the window drops its maximised state: keep the state asked for.
            const Qt::WindowStates asked = w->windowState();
            w->setGeometry(fallback);
            if (w->windowState() != asked)
                w->setWindowState(asked);
        });
    }
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !window()->isWindow())
        return QWidget::mousePressEvent(event);
    // A move starts only once the pointer moves with the button held: a
    // system move started on a short tap would outlive the release.
    m_pressed = true;
    m_pressPos = event->globalPosition().toPoint();
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->globalPosition().toPoint();
    if (m_pressed && !(event->buttons() & Qt::LeftButton))
        m_pressed = false;
    if (m_pressed && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        startMove(pos);
    }
    if (m_dragging && !window()->isMaximized())
        window()->move(pos - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::startMove(QPoint globalPos)
{
    QWidget *w = window();
    const QPoint pressOffset = m_pressPos - w->pos();
    // The spot pressed stays under the pointer: the window first catches up
    // with the distance already moved, then follows the pointer from here.
    if (w->windowState() == Qt::WindowNoState)
        w->move(globalPos - pressOffset);
    QWindow *handle = w->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    // No system move available: follow the mouse ourselves.
    m_dragging = true;
    m_dragOffset = pressOffset;
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    if (event->button() == Qt::LeftButton)
        toggleMaximized();
}
