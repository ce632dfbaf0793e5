#pragma once

#include "card/PastedData.h"

#include <QObject>
#include <QString>

class QMimeData;
class PastedPictureStore;
class SlotPictureView;

// Takes pictures for a slot's image area other than by the dialog: files
// dropped on it, and Ctrl+V while it has the focus (a copied picture file,
// or a copied picture that is no file, kept in the cache directory first),
// read without waiting on the clipboard's owner on the UI thread.
// Each picture that arrives is emitted as pictureOffered(). A paste that
// brings nothing says why in one diagnostic line, and so does a drag of a
// file of another computer, when it enters.
class SlotDropTarget : public QObject
{
    Q_OBJECT
public:
    // slotName names the slot in diagnostic lines ("menu C").
    SlotDropTarget(SlotPictureView *view, const QString &slotName);

    // The first local file of the data whose extension is jpg, jpeg or png
    // (in any case), or "" when there is none (PastedData::pictureFile()).
    static QString pictureFile(const QMimeData *data);

    // Where the slot's pasted pictures are kept.
    PastedPictureStore *store() const { return m_store; }

signals:
    void pictureOffered(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paste();
    void take(const PastedData::Picture &offered);

    SlotPictureView *m_view;
    QString m_slotName;
    PastedPictureStore *m_store;
    int m_pastes = 0;
};
