#include "export/PreviewOverlay.h"

#include "export/CardPdfWriter.h"
#include "export/CardPrintDialog.h"
#include "export/PreviewPicture.h"
#include "platform/diagnostics/Failure.h"
#include "platform/work/HandOff.h"
#include "ui/SaveNote.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const previewTitle = "Captured widget screenshot";
} // namespace

QFuture<void> openPreview(QWidget *page, const CapturedCard &card)
{
    if (!page)
        return QtFuture::makeExceptionalFuture<void>(
            Failure(QStringLiteral("The preview has no page to open over")));
    if (card.image.isNull())
        return QtFuture::makeExceptionalFuture<void>(
            Failure(QStringLiteral("The preview has no picture to show")));

    // The preview covers the page's title bar too, window buttons included:
    // it shows them itself when the page does, so the window stays usable.
    const auto *pageBar = page->findChild<TitleBar *>(QString(), Qt::FindDirectChildrenOnly);
    auto *overlay = new PreviewOverlay(page, card, pageBar && pageBar->windowButtonsVisible());
    return overlay->closed();
}

PreviewOverlay::PreviewOverlay(QWidget *page, const CapturedCard &card, bool windowButtons)
    : QWidget(page->window()), m_picture(new PreviewPicture(card.image, this)), m_page(page),
      m_content(card.content)
{
    m_closed.start();

    setPalette(Theme::palette(palette()));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QString::fromLatin1(previewTitle));

    auto *bar = new TitleBar(QString::fromLatin1(previewTitle), this);
    bar->setBackButtonVisible(true);
    bar->setWindowButtonsVisible(windowButtons);
    connect(bar, &TitleBar::backClicked, this, &PreviewOverlay::dismiss);

    // The card itself, sharp on A4: only a capture of a card has its content.
    if (!m_content.rows.isEmpty()) {
        connect(bar->addActionButton(
                    QStringLiteral("Opslaan als PDF"),
                    QStringLiteral("De kaart als A4-pagina opslaan in menu.pdf (Ctrl+S)")),
                &QToolButton::clicked, this, &PreviewOverlay::savePdf);
        connect(bar->addActionButton(QStringLiteral("Afdrukken…"),
                                     QStringLiteral("De kaart op A4 afdrukken (Ctrl+P)")),
                &QToolButton::clicked, this, &PreviewOverlay::print);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_picture, 1);

    // Quitting with the preview open, or the page going away, saves nothing.
    // The future is cancelled while the page and what belongs to it still
    // exist: a page announces its end before it deletes its children.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PreviewOverlay::abandon);
    connect(page, &QObject::destroyed, this, [this] {
        abandon();
        deleteLater();
    });

    parentWidget()->installEventFilter(this);
    setGeometry(parentWidget()->rect());
    if (QWidget *focus = QApplication::focusWidget(); parentWidget()->isAncestorOf(focus))
        m_previousFocus = focus;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

PreviewOverlay::~PreviewOverlay()
{
    abandon();
}

QFuture<void> PreviewOverlay::closed()
{
    return m_closed.future();
}

void PreviewOverlay::dismiss()
{
    if (m_closed.future().isFinished())
        return;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    deleteLater();
    // Last: what waits on the preview may run right here.
    m_closed.finish();
}

void PreviewOverlay::savePdf()
{
    if (m_content.rows.isEmpty())
        return;
    // The note goes on the preview while it is open, else on the page, and
    // nowhere once the page is gone.
    HandOff::then(CardPdfWriter::save(m_content, QStringLiteral("menu.pdf")), m_page,
                  [self = QPointer(this), page = m_page](const WrittenFile &file) {
                      SaveNote::on(noteHost(self, page))->showSaved(file.name, file.folder);
                  })
        .onFailed(qApp, [self = QPointer(this), page = m_page](const std::exception &failure) {
            SaveNote::tell(noteHost(self, page), failure);
        });
}

void PreviewOverlay::print()
{
    if (m_content.rows.isEmpty())
        return;
    HandOff::then(CardPrintDialog::open(this, m_content), m_page,
                  [self = QPointer(this), page = m_page](const PrintedCard &printed) {
                      SaveNote *note = SaveNote::on(noteHost(self, page));
                      if (printed.file.name.isEmpty())
                          note->showPrinted(printed.printerName, printed.confirmed);
                      else
                          note->showSaved(printed.file.name, printed.file.folder);
                  })
        .onFailed(qApp, [self = QPointer(this), page = m_page](const std::exception &failure) {
            SaveNote::tell(noteHost(self, page), failure);
        });
}

QWidget *PreviewOverlay::noteHost(PreviewOverlay *preview, QWidget *page)
{
    // A note that comes after the preview was closed shows on the page.
    if (preview && !preview->m_closed.future().isFinished())
        return preview;
    return page;
}

void PreviewOverlay::abandon()
{
    if (m_closed.future().isFinished())
        return;
    m_closed.future().cancel();
    m_closed.finish();
}

bool PreviewOverlay::event(QEvent *event)
{
    // Keys go to the preview, not to shortcuts of the page beneath.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool PreviewOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PreviewOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        dismiss();
    else if (event->matches(QKeySequence::Save))
        savePdf();
    else if (event->matches(QKeySequence::Print))
        print();
    // Every other key stops here too: the page beneath takes no input.
    event->accept();
}

bool PreviewOverlay::focusNextPrevChild(bool)
{
    // Tab never leaves the preview for the page beneath.
    return true;
}
