/*
 * Turns drops and paste keys on a slot's image area into pictureOffered() signals carrying a file
 * path. It sees the view's events first through an event filter, so the view needs no drop or
 * paste code. A drop is answered at once from its URLs. A paste is read asynchronously, and its
 * result goes through take(), which emits a file's path directly or hands picture data to the
 * store, whose saved() signal is forwarded as pictureOffered().
 */
#include "card/SlotDropTarget.h"

#include "card/PastedData.h"
#include "card/PastedPictureStore.h"
#include "card/SlotPictureView.h"
#include "platform/clipboard/ClipboardReading.h"

#include <QDebug>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

SlotDropTarget::SlotDropTarget(SlotPictureView *view, const QString &slotName)
    : QObject(view), m_view(view), m_slotName(slotName), m_store(new PastedPictureStore(this))
{
    view->setAcceptDrops(true);
    view->installEventFilter(this);
    connect(m_store, &PastedPictureStore::saved, this, &SlotDropTarget::pictureOffered);
    // A pasted picture's file goes once the slot shows another picture.
    connect(view, &SlotPictureView::pictureChanged, m_store,
            [this] { m_store->keepOnly(m_view->source().path); });
}

namespace {

PastedData::FileChoice fileChoice(const QMimeData *data)
{
    // Null data or data without URLs gives a choice with neither file nor refusal, so such a drag
    // is turned away without a diagnostic line.
    if (!data || !data->hasUrls())
        return {};
    return PastedData::pictureFile(data->urls());
}

} // namespace

QString SlotDropTarget::pictureFile(const QMimeData *data)
{
    return fileChoice(data).file;
}

bool SlotDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Refused drags get the no-drop cursor and never reach a drop.
        const PastedData::FileChoice choice = fileChoice(drag->mimeData());
        const bool accepted = !choice.file.isEmpty();
        // Logged on entry only: DragMove repeats while the pointer moves and would write the same
        // line again and again.
        if (event->type() == QEvent::DragEnter && !choice.refusal.isEmpty()) {
            qWarning().noquote()
                << QStringLiteral("%1: nothing dropped: %2").arg(m_slotName, choice.refusal);
        }
        if (accepted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        m_view->setDropHighlighted(accepted);
        return true;
    }
    case QEvent::DragLeave:
        m_view->setDropHighlighted(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Qt sends no DragLeave after a drop, so the highlight has to be cleared here too.
        m_view->setDropHighlighted(false);
        const QString path = pictureFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        emit pictureOffered(path);
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Accepting the ShortcutOverride keeps a window shortcut on the same keys from taking
        // them; Qt then delivers a KeyPress, and only that one pastes.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                paste();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SlotDropTarget::paste()
{
    // The clipboard's owner may take its time; the window goes on meanwhile.
    const int paste = ++m_pastes;
    // Together with the paste number this tells whether the result is still wanted. Two quick
    // pastes get 1 and 2: when the first result arrives, 1 no longer equals m_pastes and it is
    // dropped.
    const PictureSource before = m_view->source();
    ClipboardReading::read(
        this, PastedData::maxEncodedBytes,
        [](const QMimeData *data) { return PastedData::picture(data); },
        [this, paste, before](const PastedData::Picture &offered) {
            // A later paste, a drop or a choice made meanwhile wins.
            if (paste != m_pastes || m_view->source() != before) {
                qWarning().noquote()
                    << QStringLiteral("%1: nothing pasted: the slot was given another picture "
                                      "while the clipboard's came")
                           .arg(m_slotName);
                return;
            }
            take(offered);
        });
}

void SlotDropTarget::take(const PastedData::Picture &offered)
{
    // The order matters when several forms are offered: a file wins over encoded bytes, and those
    // over a plain image.
    if (!offered.file.isEmpty())
        emit pictureOffered(offered.file);
    else if (!offered.encoded.isEmpty())
        m_store->saveEncoded(offered.encoded, offered.encodedFormat);
    else if (!offered.image.isNull())
        m_store->save(offered.image);
    else
        qWarning().noquote()
            << QStringLiteral("%1: nothing pasted: %2").arg(m_slotName, offered.refusal);
}
