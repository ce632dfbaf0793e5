#pragma once

#include "card/SlotRow.h"
#include "export/CaptureController.h"

#include <QFileInfo>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class ActionButton;
class CardArea;
class CardScrollArea;
class FileOpenDialog;
class MyHomePage;
class TitleBar;
struct CapturedCard;
struct PictureSource;

// The menu card page's state, the one owner of the program's mutable data:
// per slot the chosen file and its path, and the capture handle of the card.
// The typed texts live in the slots' text fields, not here.
//
// build() composes the page from this state. Widgets are kept between
// builds: a later build only hands each row its picture source, and a row
// reloads its image area only when that source changed, so nothing else on
// the page (typed texts included) is touched.
class MyHomePageState : public QObject
{
    Q_OBJECT
public:
    explicit MyHomePageState(MyHomePage *page);
    ~MyHomePageState() override;

    std::optional<QFileInfo> imageFileA, imageFileB, imageFileC, imageFileD;
    QString imagePathA, imagePathB, imagePathC, imagePathD;
    CaptureController captureController;

    void build();
    SlotRow *getMenuRow(const QString &letter, const QString &imagePath);
    PictureSource getStartImage() const;
    PictureSource getChoosenImage(const QString &imagePath) const;

    // Runs the change, then builds the page again.
    void setState(const std::function<void()> &change);

    void ON_ChooseImage(const QString &letter);
    // A picture file arrived for a slot (dialog answer, drop or paste): the
    // slot's file field, then its path field in a state update. Letters
    // other than "A".."D" change nothing.
    void setChosenImage(const QString &letter, const QString &path);
    void ON_PrintCard();
    // The card as it shows now, as a plain value: what a capture keeps for
    // the PDF and the print of its preview.
    CardContent cardContent() const;
    QFuture<void> doShowCapturedWidget(QWidget *page, const CapturedCard &card);
    QFuture<void> doSaveCapturedWidget(const QByteArray &png);

    TitleBar *titleBar() const { return m_titleBar; }
    CardArea *cardArea() const { return m_cardArea; }
    CardScrollArea *cardScroller() const { return m_cardScroller; }
    ActionButton *printButton() const { return m_printButton; }
    SlotRow *row(const QString &letter) const { return m_rows.value(letter); }

private:
    void composePage();
    // What the note after a save or print must not hide, in the page.
    QList<QRect> keptClearOfNotes() const;
    FileOpenDialog &fileOpenDialog();

    MyHomePage *m_page;
    TitleBar *m_titleBar = nullptr;
    CardArea *m_cardArea = nullptr;
    CardScrollArea *m_cardScroller = nullptr;
    ActionButton *m_printButton = nullptr;
    QMap<QString, QPointer<SlotRow>> m_rows;
    std::unique_ptr<FileOpenDialog> m_fileOpenDialog;
};
