// Pictures and texts onto the card without the mouse and the dialog alone:
// drops, paste, the keyboard, accessible names, and exports that leave out
// the marks of editing. A fake dialog program first on PATH answers what the
// test tells it to.
#include "CardTestSupport.h"
#include "CountingMimeData.h"
#include "TestHelpers.h"
#include "card/HiddenLinesMarks.h"
#include "card/MenuTextField.h"
#include "card/PastedPictureStore.h"
#include "export/PreviewOverlay.h"
#include "platform/files/FileName.h"
#include "platform/work/UnfinishedWork.h"
#include "ui/ActionButton.h"
#include "ui/TitleBar.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <algorithm>

#include <fcntl.h>

using namespace CardTestSupport;

namespace {

// Prints $FAKE_ANSWER; none means the user cancelled.
const char *fakeZenity = "#!/bin/sh\n"
                         "[ -n \"$FAKE_ANSWER\" ] || exit 1\n"
                         "printf '%s\\n' \"$FAKE_ANSWER\"\n";

// A picture's name of old Latin-1 bytes, not UTF-8.
QString latin1Name()
{
    return FileName::fromBytes("oud br\xf6d.jpg");
}

const Qt::DropActions dragActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Waits up to 20 seconds for the capture while events go on running, then blocks until its PNG is
// ready. A timeout or a capture without a card gives a null image, so callers have to check
// isNull() before they compare two results.
QImage decoded(const QFuture<std::optional<CapturedCard>> &capture)
{
    if (!QTest::qWaitFor([&] { return capture.isFinished(); }, 20000))
        return {};
    const std::optional<CapturedCard> card = capture.result();
    return card ? QImage::fromData(card->png.result(), "PNG") : QImage();
}

// Bytes as another program would put them on the clipboard, in the format named. PNG and BMP keep
// the colour exactly; JPG may shift it.
QByteArray encoded(QColor colour, const char *format)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A missing interface gives a marker, because an empty text is itself an expected answer: a text
// field with no hidden lines has an empty description.
QString accessible(QObject *object, QAccessible::Text text)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("<no interface>");
}

} // namespace

// The folder with the pictures and the fake dialog is made once; each test row then gets a new
// window from init() and loses it, with the clipboard's content, in cleanup(). Most tests act on
// one slot through real Qt events, wait for the state's path fields to change, and then check that
// the other slots stayed as they were.
class InputTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drop_data();
    void drop();
    void paste_data();
    void paste();
    void pastedPicturesKeepTheirOwnFiles();
    void clipboardIsReadOnce_data();
    void clipboardIsReadOnce();
    void pastedFilesGo();
    void pastedAfterTheCacheWasCleared();
    void pastedFilesWithoutAHome();
    void textIsCapped_data();
    void textIsCapped();
    void tabOrder();
    void enterOrSpaceChooses_data();
    void enterOrSpaceChooses();
    void accessibleNames_data();
    void accessibleNames();
    void imageAreaSaysWhetherAPictureIsSet();
    void textFieldSaysWhatIsOutOfView();
    void exportLeavesOutMarksOfEditing_data();
    void exportLeavesOutMarksOfEditing();

private:
    QString fixture(const QString &name);
    SlotPictureView *imageArea(const QString &letter) const;
    QColor shownColor(const QString &letter) const;
    void focus(QWidget *widget, Qt::FocusReason reason = Qt::TabFocusReason);
    void verifyOnlySlot(const QString &letter, const QString &path);

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Belongs to the window of the current row and is fetched again in init(); it must not be used
    // after m_window is reset.
    MyHomePageState *m_state = nullptr;
};

void InputTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    // The folder album.png has the name of a picture, so that a drop has to look at what is there
    // and not at the suffix alone.
    QVERIFY(dir.mkdir("bin") && dir.mkdir("album.png"));
    QFile script(m_dir.filePath("bin/zenity"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(fakeZenity);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder replaces PATH instead of going in front of it, so no dialog program installed on
    // the machine can open. The script still runs, as it names /bin/sh in full and uses only what
    // the shell has built in.
    qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")));
    // Not there yet: the first pasted picture makes it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache")));

    const std::pair<const char *, Qt::GlobalColor> pictures[] = {
        {"soep.jpg", Qt::red}, {"VIS.PNG", Qt::blue}, {"Taart.JpEg", Qt::green}};
    for (const auto &[name, color] : pictures) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(color);
        // Comparing with a QByteArray compares the characters; two plain char pointers would
        // compare addresses. The two JPG files may come back with slightly other colours, which is
        // why drop() compares with a tolerance.
        QVERIFY(image.save(m_dir.filePath(name), name == QByteArray("VIS.PNG") ? "PNG" : "JPG"));
    }
    QFile notes(m_dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("soep\n");

    // A name of old Latin-1 bytes, as cameras and USB sticks have them.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QVERIFY(image.save(&buffer, "JPG"));
    QFile latin1;
    // AutoCloseHandle makes the QFile the owner of the descriptor, so it is closed when this
    // function ends, and what is still buffered is written then.
    const int fd = ::open(FileName::toBytes(fixture(latin1Name())).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0 && latin1.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(latin1.write(jpeg), jpeg.size());
}

void InputTest::init()
{
    // With no answer set the script exits with 1, so a dialog that opens in a test that expects
    // none counts as cancelled. A test that wants a picture from the dialog sets the variable
    // itself.
    qunsetenv("FAKE_ANSWER");
    m_window = showWindow({800, 950});
    QVERIFY(m_window);
    m_window->activateWindow();
    // Focus and key presses need an active window, so no test may start before this has succeeded.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_state = m_window->homePage()->state();
    // Every slot gets a text of its own. verifyOnlySlot() relies on these exact words to see that
    // no text was touched, and textIsCapped() on their length: "Gerecht B" is 9 characters.
    for (const QString &letter : letters)
        m_state->row(letter)->textField()->setPlainText("Gerecht " + letter);
}

void InputTest::cleanup()
{
    m_window.reset();
    // The clipboard outlives the window, so without this the next row would start with the data of
    // the last one.
    QGuiApplication::clipboard()->clear();
}

QString InputTest::fixture(const QString &name)
{
    return m_dir.filePath(name);
}

SlotPictureView *InputTest::imageArea(const QString &letter) const
{
    return m_state->row(letter)->imageArea();
}

// Draws the area as it is now into an image of the same size and reads one point, so the
// coordinates are the widget's own. The image starts white: where nothing has been painted yet the
// answer is white, and callers wait with QTRY until the picture has been loaded.
QColor InputTest::shownColor(const QString &letter) const
{
    QImage image(imageArea(letter)->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    imageArea(letter)->render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(132, 71);
}

// The reason matters: by default the focus counts as reached with Tab, which is what makes an
// image area show its ring. A click gives focus without the ring, as the export test checks.
void InputTest::focus(QWidget *widget, Qt::FocusReason reason)
{
    widget->setFocus(reason);
    QVERIFY(QTest::qWaitFor([&] { return widget->hasFocus(); }));
}

// The slot has the path (file and path fields), every other slot is still
// empty, and every typed text is kept.
void InputTest::verifyOnlySlot(const QString &letter, const QString &path)
{
    // These stand in the order of letters, since the loop below uses one index for both.
    const std::pair<std::optional<QFileInfo> *, QString *> fields[] = {
        {&m_state->imageFileA, &m_state->imagePathA},
        {&m_state->imageFileB, &m_state->imagePathB},
        {&m_state->imageFileC, &m_state->imagePathC},
        {&m_state->imageFileD, &m_state->imagePathD}};
    for (int i = 0; i < 4; ++i) {
        // An empty path matches no slot, so the same check also proves that nothing was chosen
        // anywhere.
        const bool chosen = letters[i] == letter && !path.isEmpty();
        QCOMPARE(*fields[i].second, chosen ? path : QString());
        QCOMPARE(fields[i].first->has_value(), chosen);
        if (chosen)
            QCOMPARE((*fields[i].first)->filePath(), path);
        QCOMPARE(m_state->row(letters[i])->textField()->toPlainText(), "Gerecht " + letters[i]);
    }
}

void InputTest::drop_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("chosen"); // the fixture name, "" for a refused drag
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("warning"); // the line a refused drag writes, if any

    // Fully encoded, so that the address survives being kept as text in the table and parsed into
    // a QUrl again by drop().
    const auto file = [this](const QString &name) {
        return FileName::toUrl(fixture(name)).toString(QUrl::FullyEncoded);
    };
    const auto onHost = [this](const char *host, const char *name) {
        QUrl url = QUrl::fromLocalFile(fixture(name));
        url.setHost(QString::fromLatin1(host));
        return url.toString();
    };
    QTest::newRow("one jpg") << QStringList{file("soep.jpg")} << "soep.jpg" << QColor(Qt::red)
                             << QString();
    QTest::newRow("PNG in upper case")
        << QStringList{file("VIS.PNG")} << "VIS.PNG" << QColor(Qt::blue) << QString();
    QTest::newRow("jpeg in mixed case")
        << QStringList{file("Taart.JpEg")} << "Taart.JpEg" << QColor(Qt::green) << QString();
    QTest::newRow("two files, the second a picture")
        << QStringList{file("notes.txt"), file("VIS.PNG")} << "VIS.PNG" << QColor(Qt::blue)
        << QString();
    QTest::newRow("two pictures: the first") << QStringList{file("soep.jpg"), file("VIS.PNG")}
                                             << "soep.jpg" << QColor(Qt::red) << QString();
    QTest::newRow("folder named like a picture")
        << QStringList{file("album.png")} << "" << QColor() << QString();
    QTest::newRow("missing file") << QStringList{file("weg.png")} << "" << QColor() << QString();
    QTest::newRow("text file") << QStringList{file("notes.txt")} << "" << QColor() << QString();
    QTest::newRow("web address") << QStringList{"https://example.com/soep.jpg"} << "" << QColor()
                                 << QString();
    QTest::newRow("nothing") << QStringList{} << "" << QColor() << QString();
    QTest::newRow("this computer by name") << QStringList{onHost("localhost", "soep.jpg")}
                                           << "soep.jpg" << QColor(Qt::red) << QString();
    // The path in %1 begins with its own slash, which completes the address after the host. The
    // line names menu C because drop() always aims at that slot.
    QTest::newRow("another computer")
        << QStringList{onHost("kassa", "soep.jpg")} << "" << QColor()
        << QStringLiteral("menu C: nothing dropped: file://kassa%1 names a file on another "
                          "computer (kassa)")
               .arg(fixture("soep.jpg"));
    // The address on the other computer is passed over for the usable file after it, and as
    // something is dropped after all, no warning is expected.
    QTest::newRow("another computer, then this one")
        << QStringList{onHost("kassa", "soep.jpg"), file("VIS.PNG")} << "VIS.PNG"
        << QColor(Qt::blue) << QString();
    QTest::newRow("name not UTF-8")
        << QStringList{file(latin1Name())} << latin1Name() << QColor(Qt::yellow) << QString();
}

void InputTest::drop()
{
    QFETCH(QStringList, urls);
    QFETCH(QString, chosen);
    QFETCH(QColor, color);
    QFETCH(QString, warning);
    // Set up before the first event, so that it catches a line written at any of the three steps
    // of the drag.
    WarningRecorder warnings;
    const bool accepted = !chosen.isEmpty();
    QMimeData data;
    QList<QUrl> list;
    for (const QString &url : urls)
        list << QUrl(url);
    // With no addresses the drag carries the path of a real picture as plain text. That must be
    // refused: only a list of URLs counts as files.
    if (list.isEmpty())
        data.setText(fixture("soep.jpg"));
    else
        data.setUrls(list);
    SlotPictureView *view = imageArea("C");

    // The order of a real drag: enter decides and lights the slot, moves repeat the answer, and
    // the drop takes the picture and puts the light out. Each step has to give the same answer for
    // the same data.
    QDragEnterEvent enter(QPoint(100, 70), dragActions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    QCOMPARE(view->isDropHighlighted(), accepted);
    QDragMoveEvent move(QPoint(120, 80), dragActions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QCOMPARE(move.isAccepted(), accepted);

    // Sent even when refused: a drop must not get past the check either.
    QDropEvent drop(QPointF(120, 80), dragActions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QVERIFY(!view->isDropHighlighted());
    verifyOnlySlot("C", accepted ? fixture(chosen) : QString());
    if (accepted)
        QTRY_VERIFY(near(shownColor("C"), color, 24));
    else
        QCOMPARE(view->source().path, QStringLiteral(":/template/image_chooser.png"));
    // Enter, move and drop all meet the refused data, yet the whole drag may write its line only
    // once.
    QCOMPARE(warnings.lines(), warning.isEmpty() ? QStringList() : QStringList{warning});
}

void InputTest::paste_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QString>("chosen"); // a fixture, "cache" or "" for nothing

    QTest::newRow("copied picture file") << QStringList{"VIS.PNG"} << false << "VIS.PNG";
    QTest::newRow("file wins over its picture") << QStringList{"soep.jpg"} << true << "soep.jpg";
    QTest::newRow("picture that is no file") << QStringList{} << true << "cache";
    QTest::newRow("text file beside a picture") << QStringList{"notes.txt"} << true << "cache";
    QTest::newRow("text file") << QStringList{"notes.txt"} << false << "";
}

void InputTest::paste()
{
    QFETCH(QStringList, files);
    QFETCH(bool, withPicture);
    QFETCH(QString, chosen);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(0x12, 0x34, 0x56));
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &name : files)
        urls << QUrl::fromLocalFile(fixture(name));
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (withPicture)
        data->setImageData(picture);
    // The clipboard takes ownership of the data, so it is made with new and not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);

    focus(imageArea("C"));
    QTest::keyClick(imageArea("C"), Qt::Key_V, Qt::ControlModifier);
    // There is no change to wait for when nothing should be pasted. The card is left to settle
    // first, so that a picture arriving late would still be seen.
    if (chosen.isEmpty()) {
        QVERIFY(cardSettled());
        verifyOnlySlot("C", {});
        return;
    }
    QTRY_VERIFY(!m_state->imagePathC.isEmpty());
    // A copied file is used where it is; only a picture without a usable file gets one in the
    // cache.
    if (chosen != "cache") {
        verifyOnlySlot("C", fixture(chosen));
        return;
    }
    const QString kept = m_state->imagePathC;
    // The name isn't known beforehand, so the path found is checked against itself: what this adds
    // is that the file field agrees, the other slots are empty and the texts are kept.
    verifyOnlySlot("C", kept);
    QCOMPARE(QFileInfo(kept).absolutePath(), QDir(PastedPictureStore::directory()).absolutePath());
    QVERIFY(kept.startsWith(m_dir.filePath("cache")));
    // Naming the format makes the read fail if the file holds anything but PNG. PNG loses nothing,
    // so after bringing both to one pixel format the pictures must be equal to the last pixel.
    QImage written(kept, "PNG");
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), picture);
    QTRY_COMPARE(shownColor("C"), QColor(0x12, 0x34, 0x56));
}

void InputTest::pastedPicturesKeepTheirOwnFiles()
{
    // Red goes to C, green to D, and blue to C again, so kept ends up with C's first file, D's
    // file and C's second.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    const QString order[] = {"C", "D", "C"};
    QStringList kept;
    for (int i = 0; i < 3; ++i) {
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(colors[i]);
        auto *data = new QMimeData;
        data->setImageData(picture);
        QGuiApplication::clipboard()->setMimeData(data);
        const QString &letter = order[i];
        const QString before = letter == "C" ? m_state->imagePathC : m_state->imagePathD;
        focus(imageArea(letter));
        QTest::keyClick(imageArea(letter), Qt::Key_V, Qt::ControlModifier);
        // Waits for a change and not for a path that isn't empty: on the third round C still has
        // the path of the red picture, which would end the wait at once.
        QTRY_VERIFY((letter == "C" ? m_state->imagePathC : m_state->imagePathD) != before);
        kept << (letter == "C" ? m_state->imagePathC : m_state->imagePathD);
    }
    QCOMPARE(m_state->imagePathD, kept[1]);
    QCOMPARE(m_state->imagePathC, kept[2]);
    // Three different names, although the first file is gone by then: a name that has been given
    // out isn't used again for the next picture.
    QCOMPARE(QSet<QString>(kept.begin(), kept.end()).size(), 3);
    // Every file shown holds its own picture; C's first went when C took
    // the next.
    QVERIFY(!QFile::exists(kept[0]));
    for (int i = 1; i < 3; ++i)
        QCOMPARE(QImage(kept[i], "PNG").pixelColor(5, 5), colors[i]);
}

// Offered is what the clipboard's owner says it has, held is what it hands over when asked. A
// format offered but not held plays an owner that announces a picture and never delivers it.
void InputTest::clipboardIsReadOnce_data()
{
    QTest::addColumn<QString>("where"); // "field", "field menu" or "slot"
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QVariantMap>("held");
    QTest::addColumn<QStringList>("fetched"); // the formats read, in order
    QTest::addColumn<QString>("taken");       // what the field gains, or the slot's file
    QTest::addColumn<QString>("line");        // the one diagnostic line, "" for none

    const QString hung = QStringLiteral("nothing pasted: the clipboard holds nothing, or the "
                                        "program that holds it does not answer");
    const QStringList none;
    const QVariantMap nothing;
    const QUrl soep = QUrl::fromLocalFile(fixture("soep.jpg"));
    const QUrl notes = QUrl::fromLocalFile(fixture("notes.txt"));
    // The PNG and the BMP have different colours, so the picture in the slot shows which of them
    // was read.
    const QVariantMap picture{{"image/png", encoded(QColor(0x12, 0x34, 0x56), "PNG")},
                              {"image/bmp", encoded(Qt::yellow, "BMP")},
                              {"text/html", QByteArray("<img>")}};

    // An owner that does not answer: Qt finds no formats after its wait.
    QTest::newRow("no answer: Ctrl+V in a field") << "field" << none << nothing << none << ""
                                                  << "Tekst voor menu B: " + hung;
    // Opening the menu isn't a paste, so it stays quiet where Ctrl+V reports the silent owner; the
    // menu's paste entry is just disabled.
    QTest::newRow("no answer: the field's context menu")
        << "field menu" << none << nothing << none << ""
        << "";
    QTest::newRow("no answer: Ctrl+V on a slot") << "slot" << none << nothing << none << ""
                                                 << "menu C: " + hung;

    // The other two formats hold the word "wrong", which would appear in the field if one of them
    // were taken.
    QTest::newRow("text: only the UTF-8 text is read")
        << "field" << QStringList{"text/plain;charset=utf-8", "text/plain", "text/html"}
        << QVariantMap{{"text/plain;charset=utf-8", QByteArray("soep\xc3\xa9")},
                       {"text/plain", QByteArray("wrong")},
                       {"text/html", QByteArray("<b>wrong</b>")}}
        << QStringList{"text/plain;charset=utf-8"} << QStringLiteral("soepé") << "";
    QTest::newRow("plain text") << "field" << QStringList{"text/html", "text/plain"}
                                << QVariantMap{{"text/plain", QStringLiteral(" met brood")},
                                               {"text/html", "<i>x</i>"}}
                                << QStringList{"text/plain"} << " met brood"
                                << "";
    QTest::newRow("a copied file: its address as text")
        << "field" << QStringList{"text/uri-list"}
        << QVariantMap{{"text/uri-list", QVariantList{soep}}} << QStringList{"text/uri-list"}
        << soep.toDisplayString() << "";
    QTest::newRow("the field's context menu offers to paste text")
        << "field menu" << QStringList{"text/plain"}
        << QVariantMap{{"text/plain", QStringLiteral("x")}} << none << "paste"
        << "";
    // The field takes text only. It can tell from the list of formats that there is none, so the
    // picture isn't fetched and no line is written.
    QTest::newRow("a picture pasted in a field: nothing")
        << "field" << QStringList{"image/png"} << picture << none << ""
        << "";

    QTest::newRow("picture file wins: only the file list is read")
        << "slot" << QStringList{"text/uri-list", "image/png", "text/plain"}
        << QVariantMap{{"text/uri-list", QVariantList{soep}},
                       {"image/png", picture.value("image/png")}}
        << QStringList{"text/uri-list"} << fixture("soep.jpg") << "";
    QTest::newRow("PNG: only the PNG is read, kept as it came")
        << "slot" << QStringList{"image/bmp", "image/png", "text/html"} << picture
        << QStringList{"image/png"} << "png"
        << "";
    QTest::newRow("JPEG: kept as it came") << "slot" << QStringList{"image/jpeg"}
                                           << QVariantMap{{"image/jpeg", encoded(Qt::red, "JPG")}}
                                           << QStringList{"image/jpeg"} << "jpg"
                                           << "";
    // The map holds a PNG too, but only the BMP is offered, so the file that results is a new PNG
    // made from the yellow BMP.
    QTest::newRow("BMP: kept as PNG") << "slot" << QStringList{"text/plain", "image/bmp"} << picture
                                      << QStringList{"image/bmp"} << "png"
                                      << "";
    // The file list has to be read to learn that it names no picture; only then is the picture
    // itself fetched. This is the one case with two reads.
    QTest::newRow("a text file beside a picture: the picture")
        << "slot" << QStringList{"text/uri-list", "image/png"}
        << QVariantMap{{"text/uri-list", QVariantList{notes}},
                       {"image/png", picture.value("image/png")}}
        << QStringList{"text/uri-list", "image/png"} << "png"
        << "";
    QTest::newRow("text on a slot: nothing read")
        << "slot" << QStringList{"text/plain", "text/html"} << nothing << none << ""
        << "menu C: nothing pasted: the clipboard holds no picture and no picture file (it "
           "offers text/plain, text/html)";
    // The owner names a picture, but the picture never comes.
    QTest::newRow("owner answers the formats, not the picture")
        << "slot" << QStringList{"image/png"} << nothing << QStringList{"image/png"} << ""
        << "menu C: nothing pasted: the program that holds the clipboard offers a picture "
           "(image/png) but does not hand it over";
    QTest::newRow("a picture that is none")
        << "slot" << QStringList{"image/png"}
        << QVariantMap{{"image/png", QByteArray("Dagsoep van de chef")}} << QStringList{"image/png"}
        << ""
        << "menu C: nothing pasted: the clipboard's picture is no picture that can be read";
}

// Each paste looks at what the clipboard offers once and reads the one
// format it takes, so that an owner that does not answer costs one wait,
// never a crash.
void InputTest::clipboardIsReadOnce()
{
    QFETCH(QString, where);
    QFETCH(QStringList, offered);
    QFETCH(QVariantMap, held);
    QFETCH(QStringList, fetched);
    QFETCH(QString, taken);
    QFETCH(QString, line);
    auto *data = new CountingMimeData(offered, held);
    QGuiApplication::clipboard()->setMimeData(data);
    // Counting starts here, so that whatever handing the data to the clipboard looked at isn't
    // counted as part of the paste.
    data->formatLooks = 0;
    data->fetched.clear();
    MenuTextField *field = m_state->row("B")->textField();
    const WarningRecorder warnings;

    if (where == "field") {
        focus(field);
        // With the caret at the end the pasted text follows "Gerecht B", so the expected content
        // is a plain joining of the two.
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->toPlainText(), "Gerecht B" + taken);
    } else if (where == "field menu") {
        // The caller owns this menu. Building it is what looks at the clipboard, to decide whether
        // pasting can be offered; it is never shown.
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        // Qt gives its standard paste action this object name, which unlike the text on it doesn't
        // change with the language.
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QCOMPARE(paste->isEnabled(), taken == "paste");
        QCOMPARE(field->toPlainText(), QStringLiteral("Gerecht B"));
    } else {
        focus(imageArea("C"));
        QTest::keyClick(imageArea("C"), Qt::Key_V, Qt::ControlModifier);
        if (taken.isEmpty()) {
            QVERIFY(cardSettled());
            verifyOnlySlot("C", {});
        } else {
            QTRY_VERIFY(!m_state->imagePathC.isEmpty());
            const QString path = m_state->imagePathC;
            // A copied picture file keeps its own path. In the other rows taken is only a suffix,
            // and the file must be a new one in the cache folder.
            if (taken == fixture("soep.jpg")) {
                QCOMPARE(path, taken);
            } else {
                // Kept in the cache folder in the format named.
                QCOMPARE(QFileInfo(path).suffix(), taken);
                QCOMPARE(QFileInfo(path).absolutePath(),
                         QDir(PastedPictureStore::directory()).absolutePath());
                // PNG and JPEG must be stored byte for byte as the clipboard gave them, not
                // decoded and saved again. For a BMP there is nothing to compare with, so its
                // colour is checked instead.
                if (offered.contains("image/png") || offered.contains("image/jpeg")) {
                    QFile file(path);
                    QVERIFY(file.open(QIODevice::ReadOnly));
                    QCOMPARE(file.readAll(),
                             held.value(taken == "png" ? "image/png" : "image/jpeg").toByteArray());
                } else {
                    QCOMPARE(QImage(path).pixelColor(5, 5), QColor(Qt::yellow));
                }
            }
        }
    }
    // One look at the list of formats, whether the paste succeeds, is refused or only builds a
    // menu. A second look would make the user wait twice for an owner that doesn't answer.
    QCOMPARE(data->formatLooks, 1);
    QCOMPARE(data->fetched, fetched);
    if (line.isEmpty()) {
        QCOMPARE(warnings.lines(), QStringList());
    } else {
        // Exactly one line, compared by its beginning only, as more may follow the words in the
        // table.
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith(line), qPrintable(warnings.lines().first()));
    }
}

void InputTest::pastedFilesGo()
{
    // Pastes a picture of one colour on the slot and gives the path of its new file once the slot
    // has changed.
    auto pasteOn = [this](const QString &letter, QColor colour) {
        auto *data = new QMimeData;
        data->setData("image/png", encoded(colour, "PNG"));
        QGuiApplication::clipboard()->setMimeData(data);
        const QString before = letter == "C" ? m_state->imagePathC : m_state->imagePathD;
        focus(imageArea(letter));
        QTest::keyClick(imageArea(letter), Qt::Key_V, Qt::ControlModifier);
        // QTRY_VERIFY leaves its function with a bare return, which a lambda that returns a path
        // can't contain; the inner lambda returns nothing.
        [&] {
            QTRY_VERIFY((letter == "C" ? m_state->imagePathC : m_state->imagePathD) != before);
        }();
        return letter == "C" ? m_state->imagePathC : m_state->imagePathD;
    };
    const QString first = pasteOn("C", Qt::red);
    QVERIFY(QFile::exists(first));
    // Pasted over: the first file goes.
    const QString second = pasteOn("C", Qt::green);
    // The second file must exist while the first is on its way out: the slot never shows a file
    // that has been removed.
    QVERIFY(QFile::exists(second));
    QTRY_VERIFY(!QFile::exists(first));
    // A picture of the dialog replaces it: the second goes too.
    qputenv("FAKE_ANSWER", fixture("VIS.PNG").toUtf8());
    // The fake program answers with VIS.PNG at once, so this takes the same path as a choice the
    // user makes in the dialog.
    m_state->ON_ChooseImage("C");
    QTRY_COMPARE(m_state->imagePathC, fixture("VIS.PNG"));
    // Checked without waiting, unlike the first file above: once the new path shows, the old file
    // must already be gone.
    QVERIFY(!QFile::exists(second));
    // Only files the program made itself may be removed, never a picture of the user.
    QVERIFY(QFile::exists(fixture("VIS.PNG")));

    // The window goes: so does every pasted file, the one being shown
    // and those still being written.
    const QString shown = pasteOn("D", Qt::blue);
    // Six million pixels given as an image and not as PNG bytes, so each paste has to encode it.
    // That takes long enough for writes to be under way when the window goes.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(Qt::magenta);
    auto *data = new QMimeData;
    data->setImageData(large);
    QGuiApplication::clipboard()->setMimeData(data);
    // Four pastes in a row without waiting for any of them, so that several writes overlap.
    for (const QString &letter : letters) {
        focus(imageArea(letter));
        QTest::keyClick(imageArea(letter), Qt::Key_V, Qt::ControlModifier);
    }
    const QString folder = PastedPictureStore::directory();
    m_window.reset();
    // The file that was on show goes together with the window, so this needs no waiting.
    QVERIFY(!QFile::exists(shown));
    // The writes under way end, and leave nothing behind.
    QVERIFY(UnfinishedWork::pool()->waitForDone(20000));
    // A write that has ended in the pool may still have steps queued for this thread; they run
    // here, before the folder is listed.
    runUntilIdle();
    // The pattern has to match the names that pasted files get, or the list is empty whatever is
    // left in the folder.
    QCOMPARE(QDir(folder).entryList({"geplakt-*"}, QDir::Files), QStringList());
}

void InputTest::pastedAfterTheCacheWasCleared()
{
    auto pasteOn = [this](QColor colour) {
        auto *data = new QMimeData;
        data->setData("image/png", encoded(colour, "PNG"));
        QGuiApplication::clipboard()->setMimeData(data);
        const QString before = m_state->imagePathB;
        focus(imageArea("B"));
        QTest::keyClick(imageArea("B"), Qt::Key_V, Qt::ControlModifier);
        [&] { QTRY_VERIFY(m_state->imagePathB != before); }();
        return m_state->imagePathB;
    };
    const QString first = pasteOn(Qt::red);
    QVERIFY(QFile::exists(first));
    // The user clears the cache folder while the program runs.
    QVERIFY(QDir(QFileInfo(first).path()).removeRecursively());
    // The folder itself was removed, not just its files, so this paste succeeds only if the folder
    // is made again and not taken for granted after the first time.
    const QString second = pasteOn(Qt::green);
    QVERIFY(QFile::exists(second));
    // The new file must come back to the same place, not to some other folder chosen because the
    // first was missing.
    QCOMPARE(QFileInfo(second).path(), QFileInfo(first).path());
    QCOMPARE(QFileInfo(second).path(), QDir(PastedPictureStore::directory()).absolutePath());
}

void InputTest::pastedFilesWithoutAHome()
{
    // Without a home folder Qt would name "/.cache/..." as the cache.
    const QByteArray home = qgetenv("HOME");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("HOME");
    qunsetenv("XDG_CACHE_HOME");
    // Runs on every way out, also when a QVERIFY ends the test early, so the tests after this one
    // find the cache folder of the test again.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CACHE_HOME", cache);
    });
    const QString folder = PastedPictureStore::directory();
    QVERIFY2(!folder.isEmpty() && !QDir::cleanPath(folder).startsWith("/.cache"),
             qPrintable(folder));
    // The slash at the end makes sure the folder lies inside the temporary one: without it
    // "/tmpother" would pass as being in "/tmp".
    QVERIFY(QDir::cleanPath(folder).startsWith(QDir::cleanPath(QDir::tempPath()) + "/"));
    // Its user's alone.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());

    // The window was opened by init() while both variables were still set. The picture must land
    // in the new folder all the same, so the place can't be fixed when the window opens.
    auto *data = new QMimeData;
    data->setData("image/png", encoded(Qt::red, "PNG"));
    QGuiApplication::clipboard()->setMimeData(data);
    focus(imageArea("A"));
    QTest::keyClick(imageArea("A"), Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(!m_state->imagePathA.isEmpty());
    QCOMPARE(QFileInfo(m_state->imagePathA).absolutePath(), QDir(folder).absolutePath());
}

void InputTest::textIsCapped_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("selectAll"); // replace what is there
    QTest::addColumn<int>("length");     // what the field holds afterwards
    QTest::addColumn<bool>("reported");

    // Taken from the field's own limit, so the lengths follow a change of it; the number in the
    // warning checked below is written out and has to be changed by hand.
    const int cap = MenuTextField::maxLength;
    QTest::newRow("megabyte pasted") << "paste" << false << cap << true;
    QTest::newRow("megabyte pasted over all") << "paste" << true << cap << true;
    QTest::newRow("megabyte dropped") << "drop" << false << cap << true;
    QTest::newRow("megabyte from an input method") << "input method" << false << cap << true;
    QTest::newRow("typing at the limit") << "type" << false << cap << false;
    // "Gerecht B" is 9 characters and ", met brood" 11, so the field ends with 20, far below the
    // limit, and nothing is reported.
    QTest::newRow("pasting what fits") << "paste small" << false << 9 + 11 << false;
}

void InputTest::textIsCapped()
{
    QFETCH(QString, way);
    QFETCH(bool, selectAll);
    QFETCH(int, length);
    QFETCH(bool, reported);
    MenuTextField *field = m_state->row("B")->textField();
    focus(field);
    if (selectAll)
        field->selectAll();
    else
        field->moveCursor(QTextCursor::End);
    // One endless word: the worst case for laying out lines.
    const QString megabyte(1 << 20, QLatin1Char('x'));
    const WarningRecorder warnings;

    if (way == "paste" || way == "paste small") {
        QGuiApplication::clipboard()->setText(way == "paste" ? megabyte
                                                             : QStringLiteral(", met brood"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "drop") {
        // The drag goes to the viewport, where a scrolling widget receives drops, and the input
        // method's event below to the field itself. The point is the caret's place at the end of
        // the text, so the dropped text follows "Gerecht B".
        QMimeData data;
        data.setText(megabyte);
        const QPoint end = field->cursorRect().center();
        QDragEnterEvent enter(end, dragActions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &enter);
        QDragMoveEvent move(end, dragActions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &move);
        QDropEvent drop(end, dragActions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field->viewport(), &drop);
    } else if (way == "input method") {
        QInputMethodEvent event;
        event.setCommitString(megabyte);
        QApplication::sendEvent(field, &event);
    } else {
        // One place is left: "a" takes it, and "b", "c" and the Enter are refused. The text
        // therefore ends in "ya" at the full length.
        field->setPlainText(QString(MenuTextField::maxLength - 1, QLatin1Char('y')));
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, "abc");
        QTest::keyClick(field, Qt::Key_Return);
    }

    QCOMPARE(field->toPlainText().size(), length);
    // Each way leaves its own trace: typing ends in the one letter that fitted, a paste or drop at
    // the end keeps the old text in front, and a paste over everything keeps none of it.
    if (way == "type")
        QVERIFY(field->toPlainText().endsWith("ya"));
    else if (!selectAll)
        QVERIFY(field->toPlainText().startsWith("Gerecht B"));
    // Only a text that was cut is reported, in one line however much was lost. Typing on at the
    // limit stays quiet, or every further key would write a line.
    if (reported) {
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith("Tekst voor menu B: ") &&
                     warnings.lines().first().contains("at most 2000"),
                 qPrintable(warnings.lines().first()));
    } else {
        QCOMPARE(warnings.lines(), QStringList());
    }
    // Still a working field: deleting makes room for one more character.
    QTest::keyClick(field, Qt::Key_Backspace);
    // Backspace takes one character and "!" fills its place, so the length is the same as before.
    // At the limit this shows that the cap counts what is there now and doesn't lock the field.
    QTest::keyClicks(field, "!");
    QCOMPARE(field->toPlainText().size(), length);
    QVERIFY(field->toPlainText().endsWith('!'));
}

void InputTest::tabOrder()
{
    // Each slot's picture comes before its text, A to D, and then the print button. The second
    // imageArea("A") proves that Tab goes round, with no other stop between the button and the
    // first slot.
    QList<QWidget *> expected;
    for (const QString &letter : letters)
        expected << imageArea(letter) << m_state->row(letter)->textField();
    expected << m_state->printButton() << imageArea("A");

    focus(imageArea("A"));
    QList<QWidget *> visited{QApplication::focusWidget()};
    // Ten widgets are expected and the first already has the focus, so nine presses follow. Each
    // goes to whatever has the focus by then, as the keyboard would send it.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, expected);
    // Tab left each text field without typing into it.
    for (const QString &letter : letters)
        QCOMPARE(m_state->row(letter)->textField()->toPlainText(), "Gerecht " + letter);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_state->printButton());
}

void InputTest::enterOrSpaceChooses_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Enter on B") << "B" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // Qt reports the Enter of the number pad as another key and with a modifier, so code that asks
    // for Key_Return or for no modifiers at all would miss it.
    QTest::newRow("keypad Enter on A")
        << "A" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Space on D") << "D" << int(Qt::Key_Space) << Qt::KeyboardModifiers();
}

void InputTest::enterOrSpaceChooses()
{
    QFETCH(QString, letter);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Set before any key is pressed, so that a dialog opened wrongly from the text field would
    // choose a picture and be noticed.
    qputenv("FAKE_ANSWER", fixture("VIS.PNG").toUtf8());

    // Keys elsewhere choose nothing: the text field takes Enter as a new line.
    MenuTextField *text = m_state->row(letter)->textField();
    focus(text);
    QTest::keyClick(text, Qt::Key(key), modifiers);
    focus(imageArea(letter));
    QTest::keyClick(imageArea(letter), Qt::Key(key), modifiers);
    QTRY_COMPARE(m_state->row(letter)->imageArea()->source().path, fixture("VIS.PNG"));
    // Any dialog the text field's key would have opened has answered too.
    QVERIFY(dialogsAnswered());
    // A key meant for one slot must leave the others with their placeholder.
    for (const QString &other : letters) {
        if (other != letter)
            QVERIFY(imageArea(other)->source().placeholder);
    }
    // The focus returns to the slot after the dialog, so the user can go on with the keyboard from
    // there.
    QCOMPARE(QApplication::focusWidget(), imageArea(letter));
}

void InputTest::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("image area A") << "image A"
                                  << "Afbeelding kiezen voor menu A";
    QTest::newRow("image area D") << "image D"
                                  << "Afbeelding kiezen voor menu D";
    QTest::newRow("text field B") << "text B"
                                  << "Tekst voor menu B";
    QTest::newRow("text field C") << "text C"
                                  << "Tekst voor menu C";
    QTest::newRow("print button") << "print"
                                  << "Maak screenshot";
    QTest::newRow("minimise") << "window button 0"
                              << "Minimaliseren";
    QTest::newRow("maximise") << "window button 1"
                              << "Maximaliseren";
    QTest::newRow("restore") << "window button 1, maximised"
                             << "Herstellen";
    QTest::newRow("close") << "window button 2"
                           << "Sluiten";
    QTest::newRow("preview's back arrow") << "back"
                                          << "Terug";
}

void InputTest::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget *widget = nullptr;
    if (control.startsWith("image "))
        widget = imageArea(control.mid(6, 1));
    else if (control.startsWith("text "))
        widget = m_state->row(control.mid(5, 1))->textField();
    else if (control == "print")
        widget = m_state->printButton();
    else if (control.startsWith("window button")) {
        // Shown first, because the search below leaves out buttons that aren't visible.
        m_window->setWindowButtonsVisible(true);
        if (control.endsWith("maximised")) {
            // The same button has another name while the window is maximised, so the test waits
            // for that state before it reads the name.
            m_window->showMaximized();
            QTRY_VERIFY(m_window->isMaximized());
        }
        // As the user meets them, left to right.
        QList<QToolButton *> buttons;
        // Qt finds children in the order they were added, which needn't be the order on screen;
        // the positions are compared in the window's coordinates, so buttons with different
        // parents sort correctly too.
        for (QToolButton *b : m_state->titleBar()->findChildren<QToolButton *>())
            if (b->isVisible())
                buttons << b;
        std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) {
            return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
        });
        QCOMPARE(buttons.size(), 3);
        // "window button " is 14 characters long, so the digit stands at index 14, also in "window
        // button 1, maximised".
        widget = buttons[control.mid(14, 1).toInt()];
    } else if (control == "back") {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The picture is handed over ready made and its PNG bytes are a dummy, so the preview
        // opens without a capture.
        openPreview(m_window->homePage(), {picture, QtFuture::makeReadyFuture(QByteArray("png"))});
        auto *overlay = m_window->findChild<PreviewOverlay *>();
        QVERIFY(overlay);
        // The back arrow is known by its place: the visible button that starts within 20 pixels of
        // the overlay's left edge.
        for (QToolButton *b : overlay->findChildren<QToolButton *>())
            if (b->isVisible() && b->mapTo(overlay, QPoint()).x() < 20)
                widget = b;
    }
    QVERIFY(widget);
    QCOMPARE(accessible(widget, QAccessible::Name), name);
}

void InputTest::imageAreaSaysWhetherAPictureIsSet()
{
    QCOMPARE(accessible(imageArea("B"), QAccessible::Description),
             QStringLiteral("Nog geen afbeelding gekozen"));
    m_state->setChosenImage("B", fixture("soep.jpg"));
    // Read straight after the choice, without waiting for the picture to load: the description has
    // to follow the chosen file, not what has been painted.
    QCOMPARE(accessible(imageArea("B"), QAccessible::Description),
             QStringLiteral("Gekozen afbeelding: soep.jpg"));
    QCOMPARE(accessible(imageArea("A"), QAccessible::Description),
             QStringLiteral("Nog geen afbeelding gekozen"));
    // The name stays the same whether or not there is a picture; only the description changes, so
    // a screen reader still calls the slot by its letter.
    QCOMPARE(accessible(imageArea("B"), QAccessible::Name),
             QStringLiteral("Afbeelding kiezen voor menu B"));

    // A button to screen readers, whose press starts the choice for its slot.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(imageArea("C"));
    QVERIFY(face && face->actionInterface());
    QCOMPARE(face->role(), QAccessible::Button);
    qputenv("FAKE_ANSWER", fixture("VIS.PNG").toUtf8());
    // A press from a screen reader has to go all the way: the fake dialog opens, answers, and its
    // path arrives in slot C.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(m_state->imagePathC, fixture("VIS.PNG"));
}

void InputTest::textFieldSaysWhatIsOutOfView()
{
    MenuTextField *field = m_state->row("C")->textField();
    HiddenLinesMarks *marks = m_state->row("C")->hiddenLinesMarks();
    QCOMPARE(accessible(field, QAccessible::Description), QString());
    QVERIFY(!marks->above()->isVisible() && !marks->below()->isVisible());

    // One line of eight words that each fill a row: eight rows as the owner sees them.
    const QString word = QStringLiteral("Aardappelpureeschotel");
    const QFontMetrics metrics(field->font());
    const int width = field->viewport()->width() - 2 * int(field->document()->documentMargin());
    // The test counts on one word to a row. These two checks prove it for the font and width in
    // use: one word fits, two with a space don't.
    QVERIFY(metrics.horizontalAdvance(word) < width);
    QVERIFY(metrics.horizontalAdvance(word + QLatin1Char(' ') + word) > width);
    field->setPlainText(QStringList(8, word).join(QLatin1Char(' ')));
    focus(field);
    // The caret at the very start scrolls the field to the top. Five of the eight rows are then in
    // view, which leaves three below and none above.
    QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
    QTRY_COMPARE(marks->below()->text(), QStringLiteral("▼ 3 regels"));
    QVERIFY(marks->below()->isVisible() && !marks->above()->isVisible());
    QCOMPARE(accessible(field, QAccessible::Description),
             QStringLiteral("3 regels eronder niet zichtbaar"));
    // The marks give the same sentence as the field, so a screen reader hears it from either.
    QCOMPARE(accessible(marks, QAccessible::Description),
             QStringLiteral("3 regels eronder niet zichtbaar"));

    // The caret down to the sixth row scrolls the field by one.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    // Rows two to six are in view now: one row above and two below, which with the five shown
    // makes eight again. One hidden row also tests the singular, "1 regel".
    QTRY_COMPARE(marks->above()->text(), QStringLiteral("▲ 1 regel"));
    QCOMPARE(marks->below()->text(), QStringLiteral("▼ 2 regels"));
    QCOMPARE(accessible(field, QAccessible::Description),
             QStringLiteral("1 regel erboven en 2 regels eronder niet zichtbaar"));
    QCOMPARE(accessible(marks->above(), QAccessible::Name),
             QStringLiteral("1 regel erboven niet zichtbaar"));

    // Typed away, the marks and the words go.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    // With the text gone nothing is hidden, and both the marks and the description have to notice
    // it without a scroll.
    QTRY_VERIFY(!marks->above()->isVisible() && !marks->below()->isVisible());
    QCOMPARE(accessible(field, QAccessible::Description), QString());
}

void InputTest::exportLeavesOutMarksOfEditing_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("onScreen"); // whether the card shows it on screen

    QTest::newRow("caret in a text field") << "caret"
                                           << "B" << true;
    // Every slot is tried, since each has its own line and ring that could slip into the export.
    for (const QString &letter : letters) {
        QTest::addRow("text field %s focused", qPrintable(letter))
            << "field focus" << letter << true;
        QTest::addRow("image area %s focused by keyboard", qPrintable(letter))
            << "keyboard focus" << letter << true;
    }
    // A click gives the area the focus but no ring, so the card must look exactly as it did
    // before.
    QTest::newRow("image area focused by a click") << "click focus"
                                                   << "A" << false;
    QTest::newRow("drop highlight") << "drag"
                                    << "D" << true;
}

void InputTest::exportLeavesOutMarksOfEditing()
{
    QFETCH(QString, mark);
    QFETCH(QString, letter);
    QFETCH(bool, onScreen);
    QApplication::setCursorFlashTime(0); // a caret that never blinks off
    m_state->setChosenImage("A", fixture("VIS.PNG"));
    // The picture must be on the card before the first images are taken; if it arrived later, it
    // would count as a difference made by the mark.
    QTRY_COMPARE(shownColor("A"), QColor(Qt::blue));
    m_state->row("C")->textField()->clear(); // its hint shows, and stays in the export
    CardArea *card = m_state->cardArea();
    // The print button lies outside the card's slots, so with the focus there the reference images
    // hold no mark of editing.
    focus(m_state->printButton());
    const QImage clean = render(card);
    const QImage cleanExport = decoded(m_state->captureController.capture());
    QVERIFY(!cleanExport.isNull());

    SlotRow *row = m_state->row(letter);
    MenuTextField *text = row->textField();
    QMimeData data;
    // Has to be a picture, as a refused drag wouldn't light the slot and there would be no mark to
    // leave out.
    data.setUrls({QUrl::fromLocalFile(fixture("soep.jpg"))});
    // Where the mark shows, in the card's coordinates: the line left of the
    // field, the ring's left side; all of the card for the others.
    QRect where = card->rect();
    if (mark == "caret" || mark == "field focus") {
        focus(text);
        text->moveCursor(QTextCursor::End);
        // Only the line beside the field is compared, so that the caret, which appears with the
        // focus too, can't stand in for a missing line.
        if (mark == "field focus")
            where = row->textFocusLine().translated(row->mapTo(card, QPoint()));
    } else if (mark == "keyboard focus") {
        focus(imageArea(letter));
        where =
            QRect(imageArea(letter)->mapTo(card, QPoint()), QSize(3, SlotPictureView::areaHeight));
    } else if (mark == "click focus") {
        // init() took the dialog's answer away, so a dialog that this click opens is cancelled and
        // the card stays as it is.
        QTest::mouseClick(imageArea(letter), Qt::LeftButton, {}, QPoint(30, 30));
        QTRY_COMPARE(QApplication::focusWidget(), imageArea(letter));
    } else {
        // Only the enter is sent, with no drop after it, so the highlight stays on while the card
        // is captured.
        QDragEnterEvent enter(QPoint(10, 10), dragActions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(imageArea(letter), &enter);
        QVERIFY(enter.isAccepted());
    }
    const qreal ratio = clean.devicePixelRatio();
    // From the card's units to device pixels, rounded outwards. QRect's right() is the last column
    // inside, hence the + 1 and - 1: with ratio 1.5, columns 10 to 12 become pixels 15 to 19.
    const QRect pixels(
        QPoint(qFloor(where.left() * ratio), qFloor(where.top() * ratio)),
        QPoint(qCeil((where.right() + 1) * ratio) - 1, qCeil((where.bottom() + 1) * ratio) - 1));
    // First shows that the mark is really on screen where it is expected; without that, an export
    // that equals the clean one would prove nothing.
    QCOMPARE(render(card).copy(pixels) != clean.copy(pixels), onScreen);

    const QImage marked = decoded(m_state->captureController.capture());
    // Both exports must be equal to the pixel, so the mark may not leave a trace, nor may hiding
    // it shift anything else.
    QCOMPARE(marked, cleanExport);
    // Everything is back on screen afterwards.
    QCOMPARE(render(card) != clean, onScreen);
    if (mark == "drag") {
        // Ends the drag as a pointer leaving the slot would, so the highlight isn't left on.
        QDragLeaveEvent leave;
        QApplication::sendEvent(imageArea(letter), &leave);
    }
    QApplication::setCursorFlashTime(1000);
}

QTEST_MAIN(InputTest)
#include "tst_input.moc"
