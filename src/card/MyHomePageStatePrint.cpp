// The print button's export chain: capture the card, preview it, and save it
// once the preview has been closed and the PNG encoded.
#include "card/MyHomePageState.h"

#include "card/MyHomePage.h"
#include "export/FileWriter.h"
#include "export/PreviewOverlay.h"
#include "platform/diagnostics/Failure.h"
#include "platform/files/FileFailure.h"
#include "platform/work/HandOff.h"
#include "ui/SaveNote.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString pngName = QStringLiteral("menu.png");

// The PNG for the save; when it could not be made, menu.png is not saved,
// which the owner is told once the preview has been closed.
QFuture<QByteArray> pngForTheSave(const QFuture<QByteArray> &encoded)
{
    return HandOff::onUiThread(encoded).onFailed([](const std::exception &thrown) -> QByteArray {
        Failure cause = Failure::from(thrown);
        if (cause.reason().isEmpty())
            cause = cause.toldAs({}, QStringLiteral("De kaart kon niet als PNG worden gemaakt."));
        throw FileFailure::notSaved(pngName, cause);
    });
}

} // namespace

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
                      .then(this, [png = pngForTheSave(card->png)] { return png; })
                      .unwrap()
                      .then(this,
                            [this](const QByteArray &bytes) { return doSaveCapturedWidget(bytes); })
                      .unwrap();
              })
        .unwrap()
        // The application is the context, so that a save that ends after
        // the page is still reported (a context that dies first is fatal in
        // Qt 6.4); the note only while the page is there.
        .onFailed(qApp, [page = QPointer<QWidget>(m_page)](const std::exception &failure) {
            SaveNote::tell(page, failure);
        });
}

QFuture<void> MyHomePageState::doShowCapturedWidget(QWidget *page, const CapturedCard &card)
{
    return openPreview(page, card);
}

QFuture<void> MyHomePageState::doSaveCapturedWidget(const QByteArray &png)
{
    // The note only for a file written and closed; the page may be gone by then.
    return HandOff::then(writeFileReplacing(pngName, png), m_page,
                         [page = m_page](const WrittenFile &file) {
                             SaveNote::on(page)->showSaved(file.name, file.folder);
                         });
}
