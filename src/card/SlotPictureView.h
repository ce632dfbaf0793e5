#pragma once

#include "picture/PictureLoader.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class AbandonableWork;

// What an image area shows: the placeholder asset or a chosen picture file.
struct PictureSource
{
    QString path; // a file path, or the placeholder's resource path
    bool placeholder = false;

    bool operator==(const PictureSource &other) const { return path == other.path; }
    bool operator!=(const PictureSource &other) const { return !(*this == other); }
};

// A slot's 265 by 142 image area. It draws its picture centred at one
// picture pixel per logical pixel, shrunk to fit where larger, never
// enlarged; the rest stays transparent. Chosen pictures are decoded off the
// UI thread (the small placeholder at once); until then, or when a file
// cannot be read, nothing is drawn.
// A primary click anywhere in the area, or Enter or Space while it has the
// keyboard focus, emits clicked(). It shows a focus ring when it got the
// focus by keyboard (a click alone shows nothing), and a highlight while a
// drop target asks for it; neither is part of an exported card.
class SlotPictureView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int areaWidth = 265;
    static constexpr int areaHeight = 142;

    explicit SlotPictureView(QWidget *parent = nullptr);
    ~SlotPictureView() override;

    // Shows another picture; the same source again changes nothing: a
    // picture shown or being read stays, and one that could not be shown
    // stays so, with no further read and no further diagnostic line.
    void show(const PictureSource &source);
    // The same file chosen again: it is read anew when it changed on disk
    // (size or modification time), or when it could not even be opened
    // before; the present picture stays meanwhile. A failure already
    // reported for this source is not reported again.
    void reloadIfChanged();
    PictureSource source() const { return m_source; }

    // The picture as decoded for display (null while loading or unreadable).
    QImage picture() const { return m_picture.image; }
    // All that is known of it: the file's size and time when it was read,
    // its format, the reason it is not shown.
    const PictureLoader::Picture &shownPicture() const { return m_picture; }
    bool isLoading() const { return m_loading; }
    // Where the picture is drawn, in the view's coordinates.
    QRectF pictureRect() const;

    void setDropHighlighted(bool on);
    bool isDropHighlighted() const { return m_dropHighlighted; }

signals:
    void clicked();
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void decode(const PictureLoader::FileStamp &known);
    // The decode under way, if any, is no longer wanted.
    void abandonDecode();
    void setPicture(const PictureLoader::Picture &picture);
    // Shows a picture read for path, saying why when there is none.
    void takePicture(const PictureLoader::Picture &picture, const QString &path);
    static PictureLoader::Picture placeholder(const QString &path, qreal ratio);

    PictureSource m_source;
    PictureLoader::Picture m_picture;
    QString m_reportedError; // the failure of this source last written out
    quint64 m_generation = 0;
    std::shared_ptr<AbandonableWork> m_decoding;
    bool m_loading = false;
    bool m_pressed = false;
    bool m_dropHighlighted = false;
    bool m_focusVisible = false; // the focus came from the keyboard
};
