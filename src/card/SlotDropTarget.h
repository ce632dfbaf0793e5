#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class PastedPictureStore;
class SlotPictureView;

// Takes pictures for a slot's image area other than by the dialog: files
// dropped on it, and Ctrl+V while it has the focus (a copied picture file,
// or a copied picture that is no file, kept in the cache directory first).
// Each picture that arrives is emitted as pictureOffered().
class SlotDropTarget : public QObject
{
    Q_OBJECT
public:
    explicit SlotDropTarget(SlotPictureView *view);

    // The first local file of the data whose extension is jpg, jpeg or png
    // (in any case), or "" when there is none.
    static QString pictureFile(const QMimeData *data);

signals:
    void pictureOffered(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paste();

    SlotPictureView *m_view;
    PastedPictureStore *m_store;
};
