#include "ui/SaveNote.h"

#include "platform/diagnostics/Failure.h"
#include "platform/files/FileName.h"
#include "ui/Icons.h"
#include "ui/NotePlacement.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int cornerRadius = 4;
constexpr int failureBarWidth = 6;

SaveNote::UrlOpener &urlOpener()
{
    static SaveNote::UrlOpener opener;
    return opener;
}

// Screen readers meet the note as a notification, announced when it shows.
QAccessibleInterface *noteAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("SaveNote") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

void SaveNote::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

SaveNote *SaveNote::on(QWidget *host)
{
    if (auto *note = host->findChild<SaveNote *>(QString(), Qt::FindDirectChildrenOnly))
        return note;
    return new SaveNote(host);
}

void SaveNote::tell(QWidget *host, const std::exception &thrown)
{
    const Failure failure = Failure::from(thrown);
    failure.report();
    if (host && failure.isForOwner())
        on(host)->showFailure(failure);
}

SaveNote::SaveNote(QWidget *host)
    : QWidget(host), m_text(new QLabel(this)), m_folderLabel(new QLabel(this)),
      m_openFolder(new QToolButton(this)), m_close(new QToolButton(this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(noteAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    // The focus stays where the user was typing; the buttons work by mouse
    // and through the screen reader's actions.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::ArrowCursor);

    m_text->setFont(Theme::font(Theme::Text::Note, font()));
    Theme::setColour(m_text, QPalette::WindowText, Theme::onNoteSurface());
    m_text->setTextFormat(Qt::PlainText);
    m_folderLabel->setFont(Theme::font(Theme::Text::NoteDetail, font()));
    Theme::setColour(m_folderLabel, QPalette::WindowText, Theme::noteSecondaryText());
    m_folderLabel->setTextFormat(Qt::PlainText);
    // Gets whatever width is left; the text is shortened to it.
    m_folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_folderLabel->installEventFilter(this);

    m_openFolder->setText(QStringLiteral("Map openen"));
    m_openFolder->setToolTip(QStringLiteral("De map met het bestand openen"));
    m_openFolder->setAccessibleName(QStringLiteral("Map openen"));
    m_openFolder->setAutoRaise(true);
    m_openFolder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_openFolder->setFont(Theme::font(Theme::Text::NoteAction, font()));
    Theme::setColour(m_openFolder, QPalette::ButtonText, Theme::orange(300));
    m_openFolder->setFocusPolicy(Qt::NoFocus);
    m_openFolder->setCursor(Qt::PointingHandCursor);
    connect(m_openFolder, &QToolButton::clicked, this, &SaveNote::openFolder);

    m_close->setIcon(Icons::close(Theme::onNoteSurface()));
    m_close->setIconSize(QSize(18, 18));
    m_close->setToolTip(QStringLiteral("Sluiten"));
    m_close->setAccessibleName(QStringLiteral("Melding sluiten"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_text);
    texts->addWidget(m_folderLabel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(8);
    row->addLayout(texts, 1);
    row->addWidget(m_openFolder);
    row->addWidget(m_close);

    m_timeout.setSingleShot(true);
    m_timeout.setInterval(shownMs);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::hide);

    host->installEventFilter(this);
    // The focus going into what the note hides moves it away.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible())
            place();
    });
    hide();
}

void SaveNote::setKeepClear(KeepClear rects)
{
    m_keepClear = std::move(rects);
}

void SaveNote::showSaved(const QString &fileName, const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    present(QStringLiteral("Opgeslagen: %1").arg(FileName::shown(fileName)),
            QDir::toNativeSeparators(FileName::shown(clean)), clean, false);
}

void SaveNote::showPrinted(const QString &printerName, bool confirmed)
{
    QString text;
    if (confirmed) {
        text = printerName.isEmpty() ? QStringLiteral("Afgedrukt")
                                     : QStringLiteral("Afgedrukt op %1").arg(printerName);
    } else {
        text = printerName.isEmpty() ? QStringLiteral("Naar de printer gestuurd")
                                     : QStringLiteral("Naar %1 gestuurd").arg(printerName);
    }
    present(text, QString(), QString(), false);
}

void SaveNote::showFailure(const Failure &failure)
{
    present(failure.whatFailed(), failure.reason(), QString(), true);
}

void SaveNote::present(const QString &text, const QString &detail, const QString &folder,
                       bool failure)
{
    const bool replacing = isVisible() && text != m_text->text();
    m_folder = folder;
    m_failure = failure;
    m_detail = detail;
    m_text->setText(text);
    m_folderLabel->setVisible(!detail.isEmpty());
    m_openFolder->setVisible(!folder.isEmpty());
    setAccessibleName(text);
    if (failure)
        setAccessibleDescription(detail);
    else if (!folder.isEmpty())
        setAccessibleDescription(QStringLiteral("In de map %1").arg(detail));
    else
        setAccessibleDescription(QString());

    place();
    elideDetail();
    show();
    raise();
    update();
    // A failure stays until it is closed: with no saved state, a note that
    // left by itself could go unread, and the card be lost with the window.
    if (failure)
        m_timeout.stop();
    else
        m_timeout.start();

    if (replacing) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString SaveNote::text() const
{
    return m_text->text();
}

QString SaveNote::detail() const
{
    return m_detail;
}

QString SaveNote::shownFolder() const
{
    return m_folder.isEmpty() ? QString() : m_folderLabel->text();
}

void SaveNote::openFolder()
{
    if (m_folder.isEmpty())
        return;
    const QUrl url = FileName::toUrl(m_folder);
    const bool opened = urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
    if (opened)
        return;
    // Where no program opens folders (a Debian without xdg-utils): the owner
    // is told, with the folder to find by hand.
    const QString shown = QDir::toNativeSeparators(FileName::shown(m_folder));
    const Failure failure(
        QStringLiteral("De map kan niet worden geopend."),
        QStringLiteral("Het bestand staat in %1").arg(shown),
        QStringLiteral("Cannot open the folder %1").arg(QDir::toNativeSeparators(m_folder)));
    failure.report();
    showFailure(failure);
}

void SaveNote::place()
{
    const QWidget *host = parentWidget();
    NotePlacement::Room room;
    room.host = host->size();
    room.top = Theme::titleBarHeight;
    room.margin = margin;
    if (m_keepClear)
        room.keepClear = m_keepClear();
    // In use: what holds the focus widget (a slot holds its text field and
    // picture), and what the pointer is on.
    const QWidget *focus = QApplication::focusWidget();
    const QRect focused = focus && host->isAncestorOf(focus)
                              ? QRect(focus->mapTo(host, QPoint()), focus->size())
                              : QRect();
    for (const QRect &rect : std::as_const(room.keepClear)) {
        if ((!focused.isEmpty() && rect.contains(focused)) ||
            (m_pointer && rect.contains(*m_pointer)))
            room.inUse << rect;
    }
    ensurePolished(); // its height as it shows, not a pixel or two less
    const QSize size(qMin(host->width() - 2 * margin, maximumWidth),
                     qMax(sizeHint().height(), minimumSizeHint().height()));
    setGeometry(NotePlacement::place(room, size));
    // Moved away from under the pointer: a success leaves by itself again.
    if (m_pointer && !geometry().contains(*m_pointer)) {
        m_pointer.reset();
        if (isVisible() && !m_failure)
            m_timeout.start();
    }
}

void SaveNote::elideDetail()
{
    // A folder is shortened in the middle, where its least telling part is.
    const Qt::TextElideMode mode = m_failure ? Qt::ElideRight : Qt::ElideMiddle;
    m_folderLabel->setText(
        m_folderLabel->fontMetrics().elidedText(m_detail, mode, qMax(0, m_folderLabel->width())));
    m_folderLabel->setToolTip(m_detail);
}

void SaveNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::noteSurface());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (m_failure) {
        // A failure is told apart at a glance by a bar at its left edge.
        painter.setClipRect(QRect(0, 0, failureBarWidth, height()));
        painter.setBrush(Theme::failureAccent());
        painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    }
}

void SaveNote::mousePressEvent(QMouseEvent *event)
{
    // Nothing beneath the note hears a click on it.
    event->accept();
}

void SaveNote::enterEvent(QEnterEvent *event)
{
    m_timeout.stop();
    m_pointer = mapToParent(event->position().toPoint());
    // On what the note hides, the pointer sends it elsewhere.
    place();
    QWidget::enterEvent(event);
}

void SaveNote::leaveEvent(QEvent *event)
{
    m_pointer.reset();
    if (isVisible() && !m_failure)
        m_timeout.start();
    QWidget::leaveEvent(event);
}

bool SaveNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    else if (watched == m_folderLabel && event->type() == QEvent::Resize)
        elideDetail();
    return QWidget::eventFilter(watched, event);
}
