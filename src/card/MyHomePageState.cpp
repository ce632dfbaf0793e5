#include "card/MyHomePageState.h"

#include "card/CardArea.h"
#include "card/CardScrollArea.h"
#include "card/CardSize.h"
#include "card/MenuTextField.h"
#include "card/MyHomePage.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/dialog/FileOpenDialog.h"
#include "platform/work/HandOff.h"
#include "ui/ActionButton.h"
#include "ui/Icons.h"
#include "ui/SaveNote.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>
#include <tuple>

MyHomePageState::MyHomePageState(MyHomePage *page) : QObject(page), m_page(page) {}

MyHomePageState::~MyHomePageState() = default;

void MyHomePageState::composePage()
{
    auto *layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleBar = new TitleBar(m_page->title, m_page);
    m_cardArea = new CardArea;
    // The card keeps the size it has in a window of the minimum size; a
    // window that a small screen makes shorter or narrower scrolls it.
    m_cardScroller = new CardScrollArea(m_cardArea, CardSize::size(), m_page);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_cardScroller, 1);
    captureController.bind(m_cardArea);
    // A picture chosen just before the print button is pressed belongs in the capture.
    captureController.setPendingWork([this] {
        QStringList reading;
        for (const SlotRow *row : std::as_const(m_rows)) {
            const SlotPictureView *view = row ? row->imageArea() : nullptr;
            if (view && view->isLoading()) {
                reading << QStringLiteral("the picture %1 of menu %2")
                               .arg(QDir::toNativeSeparators(view->source().path), row->letter());
            }
        }
        return reading;
    });
    // The PDF and print of a preview show the card it was captured from.
    captureController.setContentSnapshot([this] { return cardContent(); });

    // A child of the page, not of the card: it floats over the card, stays
    // at the window's corner however the card is scrolled, and is never part
    // of a capture of it.
    m_printButton = new ActionButton(Icons::printer(Theme::onPrimary()),
                                     QStringLiteral("Maak screenshot"), m_page);
    m_printButton->raise();
    connect(m_printButton, &ActionButton::clicked, this, &MyHomePageState::ON_PrintCard);

    // The note after a save or print hides no slot, however the card is scrolled.
    SaveNote *note = SaveNote::on(m_page);
    note->setKeepClear([this] { return keptClearOfNotes(); });
    for (const QScrollBar *bar :
         {m_cardScroller->verticalScrollBar(), m_cardScroller->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, note, &SaveNote::place);
}

QList<QRect> MyHomePageState::keptClearOfNotes() const
{
    // What each row shows (its picture, heading, text and marks), not the
    // white of its band; and the print button.
    QList<QRect> rects{m_printButton->geometry()};
    for (const SlotRow *row : std::as_const(m_rows)) {
        if (row)
            rects << row->childrenRect().translated(row->mapTo(m_page, QPoint()));
    }
    return rects;
}

void MyHomePageState::build()
{
    if (!m_cardArea)
        composePage();
    getMenuRow(QStringLiteral("A"), imagePathA);
    getMenuRow(QStringLiteral("B"), imagePathB);
    getMenuRow(QStringLiteral("C"), imagePathC);
    getMenuRow(QStringLiteral("D"), imagePathD);
}

SlotRow *MyHomePageState::getMenuRow(const QString &letter, const QString &imagePath)
{
    SlotRow *row = m_rows.value(letter);
    if (!row) {
        row = new SlotRow(letter, m_cardArea->column());
        connect(row, &SlotRow::imageAreaClicked, this, &MyHomePageState::ON_ChooseImage);
        connect(row, &SlotRow::pictureOffered, this, &MyHomePageState::setChosenImage);
        m_cardArea->addRow(row);
        // Tab follows the reading order: each slot's image area, then its
        // text, then the next slot; the print button comes last.
        if (!m_rows.isEmpty())
            QWidget::setTabOrder(m_rows.last()->textField(), row->imageArea());
        QWidget::setTabOrder(row->imageArea(), row->textField());
        QWidget::setTabOrder(row->textField(), m_printButton);
        m_rows.insert(letter, row);
    }
    row->showPicture(imagePath == QString() ? getStartImage() : getChoosenImage(imagePath));
    return row;
}

PictureSource MyHomePageState::getStartImage() const
{
    return {QStringLiteral(":/template/image_chooser.png"), true};
}

PictureSource MyHomePageState::getChoosenImage(const QString &imagePath) const
{
    return {imagePath};
}

void MyHomePageState::setState(const std::function<void()> &change)
{
    change();
    build();
}

FileOpenDialog &MyHomePageState::fileOpenDialog()
{
    if (!m_fileOpenDialog)
        m_fileOpenDialog = createFileOpenDialog();
    return *m_fileOpenDialog;
}

void MyHomePageState::ON_ChooseImage(const QString &letter)
{
    const FileOpenRequest request{{QStringLiteral("jpg"), QStringLiteral("png")}, false, {}, {}};
    // The dialog may answer after the page has gone: the answer is then dropped.
    HandOff::then(fileOpenDialog().open(request), this, [this, letter](const QStringList &paths) {
        if (!paths.isEmpty())
            setChosenImage(letter, paths.first());
    }).onFailed(qApp, [](const std::exception &failure) {
        qWarning().noquote() << DiagnosticText::oneLine(QString::fromUtf8(failure.what()));
    });
}

void MyHomePageState::setChosenImage(const QString &letter, const QString &path)
{
    const QFileInfo file(path);
    const std::array<std::tuple<const char *, std::optional<QFileInfo> *, QString *>, 4> fields{
        {{"A", &imageFileA, &imagePathA},
         {"B", &imageFileB, &imagePathB},
         {"C", &imageFileC, &imagePathC},
         {"D", &imageFileD, &imagePathD}}};
    for (const auto &[name, fileField, pathField] : fields) {
        if (letter != QLatin1String(name))
            continue;
        const bool again = *pathField == file.filePath();
        *fileField = file;
        setState([&] { *pathField = file.filePath(); });
        // The same path again: the file may have changed since it was read.
        if (again)
            row(letter)->imageArea()->reloadIfChanged();
        return;
    }
}
