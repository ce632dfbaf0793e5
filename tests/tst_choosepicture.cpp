// Choosing a slot's picture on the real page, with a fake dialog program
// first on PATH that answers what the test tells it to.
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/MenuTextField.h"
#include "platform/files/FileName.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace CardTestSupport;

namespace {

// Prints the file named by $FAKE_ANSWER once $FAKE_GATE exists (when set);
// no answer file means the user cancelled.
const char *fakeZenity = "#!/bin/sh\n"
                         "if [ -n \"$FAKE_GATE\" ]; then\n"
                         "  while [ ! -e \"$FAKE_GATE\" ]; do /bin/sleep 0.02; done\n"
                         "fi\n"
                         "[ -n \"$FAKE_ANSWER\" ] || exit 1\n"
                         "printf '%s\\n' \"$FAKE_ANSWER\"\n";

} // namespace

// Each test runs the fake dialog as a separate process, steered only through environment
// variables: FAKE_ANSWER holds the path to print, FAKE_GATE a file whose appearance lets it
// answer. Because answers arrive asynchronously, results are polled with QTRY_ macros, and a check
// that nothing changed first requires dialogsAnswered().
class ChoosePictureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chosenPictureShowsInItsSlotOnly();
    void cancelKeepsThePicture();
    void sameFileForTwoSlots();
    void lastAnsweredDialogWins();
    void unknownLetterChangesNothing();
    void noDialogProgram();
    void pageGoneBeforeTheAnswer();
    void nameNotUtf8();

private:
    QString picture(const QString &name, QColor color);
    void answerNext(const QString &path, const QString &gate = {});
    void click(const QString &letter);
    QColor shownColor(const QString &letter);

    // Shared by all tests and holds the script, the pictures and the gate files. Nothing is
    // removed between tests, so every gate needs a name of its own: a leftover gate would let a
    // later dialog answer at once.
    QTemporaryDir m_dir;
    QByteArray m_path;
    std::unique_ptr<MainWindow> m_window;
    // Borrowed from m_window and fetched again in init(); it dangles as soon as the window is
    // destroyed.
    MyHomePageState *m_state = nullptr;
};

void ChoosePictureTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkdir("bin");
    QFile script(m_dir.filePath("bin/zenity"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(fakeZenity);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_path = qgetenv("PATH");
    // PATH is replaced, not extended, so an installed zenity can never be started. This is why the
    // script calls /bin/sleep by its full path.
    qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")));
}

void ChoosePictureTest::init()
{
    // The environment outlives a test, so an answer or gate left by the previous one must go
    // before a dialog can inherit it.
    qunsetenv("FAKE_ANSWER");
    qunsetenv("FAKE_GATE");
    m_window = showWindow({800, 950});
    QVERIFY(m_window);
    m_state = m_window->homePage()->state();
    // Gives each slot a distinct text, so a test can tell whether choosing a picture disturbed any
    // of them.
    for (const QString &letter : letters)
        m_state->row(letter)->textField()->setPlainText("Gerecht " + letter);
}

void ChoosePictureTest::cleanup()
{
    m_window.reset();
}

QString ChoosePictureTest::picture(const QString &name, QColor color)
{
    const QString path = m_dir.filePath(name);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(color);
    image.save(path);
    return path;
}

// Sets the environment that dialogs started from now on inherit; one already running keeps its own
// copy. An empty path makes the script exit 1, as on cancel, and an empty gate makes it answer
// without waiting.
void ChoosePictureTest::answerNext(const QString &path, const QString &gate)
{
    qputenv("FAKE_ANSWER", path.toUtf8());
    qputenv("FAKE_GATE", gate.toUtf8());
}

void ChoosePictureTest::click(const QString &letter)
{
    QTest::mouseClick(m_state->row(letter)->imageArea(), Qt::LeftButton, {}, QPoint(20, 20));
}

// Renders the view offscreen and samples one pixel. A 200x100 picture is expected at (32.5, 21),
// so its centre is (132.5, 71) and pixel (132, 71) lies well inside it. The white fill means an
// undrawn picture cannot pass for one of the test colours.
QColor ChoosePictureTest::shownColor(const QString &letter)
{
    SlotPictureView *view = m_state->row(letter)->imageArea();
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view->render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(132, 71);
}

void ChoosePictureTest::chosenPictureShowsInItsSlotOnly()
{
    const QString red = picture("rode soep.png", Qt::red);
    answerNext(red);
    click("B");
    QTRY_COMPARE(m_state->imagePathB, red);
    QCOMPARE(m_state->imageFileB->filePath(), red);
    QTRY_COMPARE(shownColor("B"), QColor(Qt::red));
    QCOMPARE(m_state->row("B")->imageArea()->pictureRect(), QRectF(32.5, 21, 200, 100));

    for (const QString &letter : letters) {
        QCOMPARE(m_state->row(letter)->textField()->toPlainText(), "Gerecht " + letter);
        if (letter != "B") {
            QCOMPARE(m_state->row(letter)->imageArea()->source().path,
                     QStringLiteral(":/template/image_chooser.png"));
        }
    }
    QVERIFY(m_state->imagePathA.isEmpty() && !m_state->imageFileA);
}

void ChoosePictureTest::cancelKeepsThePicture()
{
    const QString red = picture("rood.png", Qt::red);
    answerNext(red);
    click("C");
    QTRY_COMPARE(shownColor("C"), QColor(Qt::red));

    answerNext({}); // the fake exits 1 with no output
    click("C");
    // A has never had a picture, so this covers cancelling on an empty slot as well as on a filled
    // one.
    click("A");
    QVERIFY(dialogsAnswered());
    QCOMPARE(m_state->imagePathC, red);
    QCOMPARE(shownColor("C"), QColor(Qt::red));
    QVERIFY(m_state->imagePathA.isEmpty());
}

void ChoosePictureTest::sameFileForTwoSlots()
{
    const QString green = picture("groen.png", Qt::green);
    answerNext(green);
    click("A");
    click("D");
    QTRY_COMPARE(shownColor("A"), QColor(Qt::green));
    QTRY_COMPARE(shownColor("D"), QColor(Qt::green));
    QCOMPARE(m_state->imagePathA, green);
    QCOMPARE(m_state->imagePathD, green);
}

void ChoosePictureTest::lastAnsweredDialogWins()
{
    const QString red = picture("eerste.png", Qt::red);
    const QString blue = picture("tweede.png", Qt::blue);
    const QString firstGate = m_dir.filePath("gate-first");
    const QString secondGate = m_dir.filePath("gate-second");
    answerNext(red, firstGate);
    click("B");
    // The first dialog must already have been launched by the click above, since this overwrites
    // the variables it inherits.
    answerNext(blue, secondGate);
    click("B");
    QTRY_COMPARE(runningDialogs(), 2);
    QVERIFY(m_state->imagePathB.isEmpty()); // both dialogs still open

    // Creating the gate file releases that dialog. The second is released first, so blue shows and
    // is then replaced by red: the order of answers decides, not the order of clicks.
    QFile(secondGate).open(QIODevice::WriteOnly);
    QTRY_COMPARE(m_state->imagePathB, blue);
    QFile(firstGate).open(QIODevice::WriteOnly);
    QTRY_COMPARE(m_state->imagePathB, red);
    QTRY_COMPARE(shownColor("B"), QColor(Qt::red));
}

void ChoosePictureTest::unknownLetterChangesNothing()
{
    const QString red = picture("klein.png", Qt::red);
    answerNext(red, m_dir.filePath("gate-letter"));
    // The gate exists before the calls, so a dialog opened by mistake would answer red straight
    // away and show up in the paths checked below.
    QFile(m_dir.filePath("gate-letter")).open(QIODevice::WriteOnly);
    for (const QString &letter : {"a", "E", ""})
        m_state->ON_ChooseImage(letter);
    QVERIFY(dialogsAnswered());
    for (const QString *path :
         {&m_state->imagePathA, &m_state->imagePathB, &m_state->imagePathC, &m_state->imagePathD})
        QVERIFY(path->isEmpty());
    QVERIFY(!m_state->imageFileA && !m_state->imageFileB && !m_state->imageFileC &&
            !m_state->imageFileD);
}

void ChoosePictureTest::noDialogProgram()
{
    qputenv("PATH", QFile::encodeName(m_dir.filePath("nothing-here")));
    {
        WarningRecorder warnings;
        click("A");
        // The failed start is reported asynchronously, so the test waits for the first line before
        // comparing the whole list.
        QVERIFY(QTest::qWaitFor([] { return !WarningRecorder::lines().isEmpty(); }));
        QCOMPARE(WarningRecorder::lines(),
                 QStringList{"Couldn't find the executable zenity in the path."});
    }
    qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")));

    QVERIFY(m_state->imagePathA.isEmpty());
    // The page lives on and takes the next choice.
    const QString red = picture("daarna.png", Qt::red);
    answerNext(red);
    click("A");
    QTRY_COMPARE(m_state->imagePathA, red);
}

void ChoosePictureTest::pageGoneBeforeTheAnswer()
{
    const QString gate = m_dir.filePath("gate-gone");
    const QString late = picture("te-laat.png", Qt::red);
    answerNext(late, gate);
    click("C");
    QTRY_COMPARE(runningDialogs(), 1);
    m_window.reset(); // the page and its state go while the dialog is open
    // The state went with the window; cleanup() then resets an already empty pointer, which does
    // nothing.
    m_state = nullptr;
    {
        // Installed before the gate opens, so a warning caused by the late answer cannot slip
        // past.
        WarningRecorder warnings;
        QFile(gate).open(QIODevice::WriteOnly);
        // The answer arrives and finds no page to touch.
        QVERIFY(dialogsAnswered());
        QVERIFY(WarningRecorder::lines().isEmpty());
    }
}

void ChoosePictureTest::nameNotUtf8()
{
    // An old Latin-1 name, as cameras and USB sticks have them: the dialog
    // answers its bytes, and the file they name is shown.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/soep van de dag \xe9\xff.png";
    // The PNG is encoded in memory and written through ::open, which takes the name as raw bytes.
    // The byte 0xff never occurs in valid UTF-8, so the name must not pass through a UTF-8
    // conversion.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(&buffer, "PNG"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, png.constData(), size_t(png.size())), ssize_t(png.size()));
    ::close(fd);

    // Set directly because answerNext() would encode a QString as UTF-8 and lose the original
    // bytes. init() left no gate, so the dialog answers at once.
    qputenv("FAKE_ANSWER", name);
    click("C");
    QTRY_COMPARE(m_state->imagePathC, FileName::fromBytes(name));
    QTRY_COMPARE(shownColor("C"), QColor(Qt::darkGreen));

    // One that cannot be shown is named in the diagnostic line with its
    // bytes escaped.
    WarningRecorder warnings;
    // No such file is ever created, which is where the "No such file or directory" comes from. The
    // single byte 0xfe is expected in the message as the four characters \xfe.
    qputenv("FAKE_ANSWER", QFile::encodeName(m_dir.path()) + "/weg \xfe.png");
    click("D");
    QTRY_COMPARE(warnings.lines().size(), 1);
    QCOMPARE(warnings.lines().first(),
             QStringLiteral("Cannot show the picture %1/weg \\xfe.png: No such file or directory")
                 .arg(m_dir.path()));
}

QTEST_MAIN(ChoosePictureTest)
#include "tst_choosepicture.moc"
