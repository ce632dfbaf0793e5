#include "card/SlotDropTarget.h"

#include "card/PastedPictureStore.h"
#include "card/SlotPictureView.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

SlotDropTarget::SlotDropTarget(SlotPictureView *view)
    : QObject(view), m_view(view), m_store(new PastedPictureStore(this))
{
    view->setAcceptDrops(true);
    view->installEventFilter(this);
    connect(m_store, &PastedPictureStore::saved, this, &SlotDropTarget::pictureOffered);
}

QString SlotDropTarget::pictureFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo file(url.toLocalFile());
        const QString suffix = file.suffix().toLower();
        if ((suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png") && file.isFile())
            return file.filePath();
    }
    return {};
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
        const bool accepted = !pictureFile(drag->mimeData()).isEmpty();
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
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (const QString path = pictureFile(data); !path.isEmpty()) {
        emit pictureOffered(path);
        return;
    }
    if (!data->hasImage())
        return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (!picture.isNull())
        m_store->save(picture);
}
