// The print button's export chain: capture the card, preview it, and save it
// once the preview has been closed and the PNG encoded.
#include "card/MyHomePageState.h"

#include "card/MyHomePage.h"
#include "export/FileWriter.h"
#include "export/PreviewOverlay.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/diagnostics/Failure.h"
#include "platform/work/HandOff.h"
#include "ui/SaveNote.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPointer>

void MyHomePageState::ON_PrintCard()
{
    captureController.capture()
        .then(this,
              [this](const std::optional<CapturedCard> &card) {
                  if (!card) {
                      throw Failure(
                          QStringLiteral("No picture of the card: the card area is not on screen"));
                  }
                  // The preview shows the rendered picture while it is encoded;
                  // the save waits for the encoding too, on the UI thread, so
                  // that unwrap() never attaches to a future a worker finishes.
                  return doShowCapturedWidget(m_page, *card)
                      .then(this, [png = HandOff::onUiThread(card->png)] { return png; })
                      .unwrap()
                      .then(this,
                            [this](const QByteArray &bytes) { return doSaveCapturedWidget(bytes); })
                      .unwrap();
              })
        .unwrap()
        // Touches nothing of the page, so it may still report a save that
        // ends after the page (a context that dies first is fatal in Qt 6.4).
        .onFailed(qApp, [](const std::exception &failure) {
            qWarning().noquote() << DiagnosticText::oneLine(QString::fromUtf8(failure.what()));
        });
}

QFuture<void> MyHomePageState::doShowCapturedWidget(QWidget *page, const CapturedCard &card)
{
    return openPreview(page, card);
}

QFuture<void> MyHomePageState::doSaveCapturedWidget(const QByteArray &png)
{
    const QString fileName = QStringLiteral("menu.png");
    // The folder the writer resolves the name against, at this moment.
    const QString folder = QDir::currentPath();
    // The note only for a file written and closed; the page may be gone by then.
    return HandOff::then(
        writeFileReplacing(fileName, png), m_page,
        [page = m_page, fileName, folder] { SaveNote::on(page)->showSaved(fileName, folder); });
}
