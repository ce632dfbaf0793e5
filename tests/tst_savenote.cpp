/*
 * Drives the card window through a print and reads back the note that tells where the card went:
 * its text, reason, place, focus behaviour and accessible description. noteAfterPrint has
 * RowFolder build a folder and make it the working folder, prints, and checks the file on disk
 * together with the note. The other tests put a note on a page or a bare widget themselves, or
 * print from the preview. The working directory, PWD and the URL opener belong to the whole
 * process, so RowFolder and openFolder put back what they change.
 */
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/CardScrollArea.h"
#include "card/MenuTextField.h"
#include "export/CardPrintDialog.h"
#include "export/PreviewOverlay.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/diagnostics/Failure.h"
#include "platform/files/FileName.h"
#include "ui/ActionButton.h"
#include "ui/SaveNote.h"
#include "ui/TitleBar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include <climits>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SaveNote *noteOf(QWidget *host)
{
    // Only a direct child counts, so a note on a widget nested inside the host is not taken for
    // the host's own. printedToFile relies on this to tell the overlay's note from the page's.
    return host->findChild<SaveNote *>(QString(), Qt::FindDirectChildrenOnly);
}

bool noteShows(QWidget *host)
{
    const SaveNote *note = noteOf(host);
    return note && note->isVisible();
}

PreviewOverlay *waitForPreview(QWidget *window)
{
    PreviewOverlay *overlay = nullptr;
    // The predicate stores what it finds, so the pointer is set by the same call that ends the
    // wait. After a timeout the result is null, and callers have to check it.
    const bool opened =
        QTest::qWaitFor([&] { return (overlay = window->findChild<PreviewOverlay *>()); });
    return opened ? overlay : nullptr;
}

// The card's picture as a PNG export makes it, decoded.
QImage capture(MyHomePageState *state)
{
    // A timeout and a capture without a result both give a null image, which callers must rule out
    // before comparing. The fixed ARGB32 format lets the picture be compared with one read from a
    // file.
    auto future = state->captureController.capture();
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 20000) || !future.result())
        return {};
    return QImage::fromData(future.result()->png.result(), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// Mouse presses that reach the card area or anything on it.
class PressCounter : public QObject
{
public:
    // A filter on the application sees an event before its receiver does, whichever widget that
    // is. Qt drops the filter when this object is destroyed, so a counter covers just the scope it
    // lives in.
    explicit PressCounter(QWidget *card) : m_card(card) { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check has to come before the cast, since windows and other plain objects
        // receive events here too. A press handed on from child to parent counts once for each
        // receiver on the card, so only a count of zero has an exact meaning.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            (watched == m_card || m_card->isAncestorOf(static_cast<QWidget *>(watched))))
            ++presses;
        return false;
    }

private:
    QWidget *m_card;
};

// Where a save may have to land, and what may stand in its way.
// The slots whose picture, heading or text a rectangle of the page covers.
QStringList slotsUnder(MyHomePageState *state, const QRect &onPage)
{
    const QWidget *page = state->titleBar()->parentWidget();
    QStringList covered;
    for (const QString &letter : CardTestSupport::letters) {
        const SlotRow *row = state->row(letter);
        // childrenRect() is in the row's own coordinates, so it is moved to the page's before the
        // comparison. It spans the row's children only: a rectangle that touches just the empty
        // margin of a row does not cover the slot.
        const QRect shown = row->childrenRect().translated(row->mapTo(page, QPoint()));
        if (shown.intersects(onPage))
            covered << letter;
    }
    return covered;
}

// Each value selects the preparation and the checks of a row in noteAfterPrint. A new value that
// needs a mount or a second user must also join needsRoot there, or the row fails instead of being
// skipped for an ordinary user.
enum class SaveOutcome {
    Written,
    FolderNameNotUtf8, // a folder of old Latin-1 bytes
    FolderRecreated,   // removed and made again by a sync tool
    LongPath,          // a path longer than the 4096 bytes the system takes at once
    WorkingFolderGone, // removed, nothing in its place
    TargetIsFolder,    // menu.png is a folder
    ReadOnlyFolder,    // a read-only mount
    DiskFull,          // a full file system
    PlantedLink,       // menu.png a link of another user in a shared folder
    OwnLink,           // menu.png a link of the user's own
};

// A folder for one row: made, entered as the working folder, and left
// (mounts undone) when it goes.
class RowFolder
{
public:
    // The old directory and PWD are read here, before make() and enter() can change anything, so
    // the destructor has the values from before the row.
    explicit RowFolder(const QByteArray &base)
        : m_base(base), m_saved(QDir::currentPath()), m_savedPwd(qgetenv("PWD"))
    {}
    ~RowFolder()
    {
        // The process leaves the folder first, then the mounts go, then the descriptor. MNT_DETACH
        // is what lets a mount be undone while m_fd still points into it. The results of umount2
        // are not looked at: a read-only row lists its path twice, for the bind and for the
        // remount of it.
        QDir::setCurrent(m_saved);
        qputenv("PWD", m_savedPwd);
        WorkingFolder::remember();
        for (const QByteArray &mount : m_mounts)
            ::umount2(mount.constData(), MNT_DETACH);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RowFolder(const RowFolder &) = delete;
    RowFolder &operator=(const RowFolder &) = delete;

    // Makes the folder at base/name and holds it open; a name of several
    // components (a/b/c) is made one step a component, whatever its length.
    bool make(const QByteArray &name)
    {
        m_path = m_base + '/' + name;
        // The walk holds a descriptor for the folder reached so far and names one component at a
        // time, so no call sees the long path. The result of mkdirat is ignored because a folder
        // that already exists will do; the openat after it decides. A failure leaves fd at -1,
        // which the next round or the final return reports.
        int fd = ::open(m_base.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (const QByteArray &component : name.split('/')) {
            if (fd < 0)
                return false;
            ::mkdirat(fd, component.constData(), 0755);
            const int next = ::openat(fd, component.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        m_fd = fd;
        return fd >= 0;
    }
    bool mount(const char *type, const char *options, unsigned long flags)
    {
        // Without a type this is a bind of the folder onto itself, so the path is source and
        // target both. With a type, such as tmpfs, the type's name stands in as the source.
        const bool mounted = ::mount(type ? type : m_path.constData(), m_path.constData(), type,
                                     flags, options) == 0;
        if (mounted) {
            // Newest first, so the destructor undoes mounts in the reverse of the order they were
            // made. The descriptor from make() still points at the directory underneath the mount;
            // without reopen(), read() and write() would miss the mounted one.
            m_mounts.prepend(m_path);
            reopen();
        }
        return mounted;
    }
    // Enters the folder as a shell's cd would: by its descriptor (the path
    // may be too long to name), with PWD set.
    bool enter()
    {
        // remember() runs only after both the directory and PWD have changed, the same order the
        // destructor keeps on the way back. make() must have succeeded before, since m_fd is used
        // unchecked.
        const bool entered = ::fchdir(m_fd) == 0;
        qputenv("PWD", m_path);
        WorkingFolder::remember();
        return entered;
    }
    void reopen()
    {
        ::close(m_fd);
        // PATH_MAX counts the terminating zero, so a path of 4095 bytes is the longest that can be
        // opened by name. For a longer one the folder is taken from the working directory, which
        // is right only after enter().
        m_fd = m_path.size() < PATH_MAX
                   ? ::open(m_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                   : ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const QByteArray &path() const { return m_path; }
    int fd() const { return m_fd; }

    QByteArray read(const char *name) const
    {
        // Names are resolved from the descriptor, so this works for folders whose path is too long
        // or not UTF-8, and "../notes.txt" reaches the file beside the folder. Links are followed.
        // A file that cannot be opened gives "<missing>", so it is not mistaken for an empty one.
        QByteArray bytes;
        const int fd = ::openat(m_fd, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "<missing>";
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        ::close(fd);
        return bytes;
    }
    bool write(const char *name, const QByteArray &bytes) const
    {
        // An existing file is emptied first. A short write counts as a failure, so a file system
        // that fills up during the preparation stops the row here.
        const int fd = ::openat(m_fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) ==
                                            ssize_t(bytes.size());
        if (fd >= 0)
            ::close(fd);
        return written;
    }

private:
    QByteArray m_base;
    QString m_saved;
    QByteArray m_savedPwd;
    QByteArray m_path;
    QList<QByteArray> m_mounts;
    // Stays -1 until make() succeeds, and the destructor then has nothing to close.
    int m_fd = -1;
};

} // namespace

// Test tables keep their cells by meta type, so the enum is declared as one before addColumn and
// QFETCH use it. The macro specialises a Qt template and therefore stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(SaveOutcome)

class SaveNoteTest : public QObject
{
    Q_OBJECT
private slots:
    void noteAfterPrint_data();
    void noteAfterPrint();
    void noteGivesWay_data();
    void noteGivesWay();
    void noteTexts_data();
    void noteTexts();
    void openFolder_data();
    void openFolder();
    void captureLeavesNoteOut();
    void printedToFile();
};

void SaveNoteTest::noteAfterPrint_data()
{
    // A row with a reason expects a failure, and that cell alone decides which half of the test
    // runs. The %1 in a warning stands for the folder, whose path is known only once the row has
    // made it; noteAfterPrint fills it in.
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("reason");  // a failure's; "" for a success
    QTest::addColumn<QString>("warning"); // what the diagnostic line holds; "" for none
    const QString saved = QStringLiteral("Opgeslagen: menu.png");
    const QString notSaved = QStringLiteral("Niet opgeslagen: menu.png");

    QTest::newRow("written, 800x950")
        << SaveOutcome::Written << QSize(800, 950) << saved << QString() << QString();
    QTest::newRow("written, 1366x768")
        << SaveOutcome::Written << QSize(1366, 768) << saved << QString() << QString();
    QTest::newRow("folder name not UTF-8")
        << SaveOutcome::FolderNameNotUtf8 << QSize(800, 950) << saved << QString() << QString();
    QTest::newRow("folder removed and made again")
        << SaveOutcome::FolderRecreated << QSize(800, 950) << saved << QString() << QString();
    QTest::newRow("path over 4096 bytes")
        << SaveOutcome::LongPath << QSize(800, 950) << saved << QString() << QString();
    QTest::newRow("link of the user's own: its target replaced")
        << SaveOutcome::OwnLink << QSize(800, 950) << saved << QString() << QString();
    QTest::newRow("working folder removed")
        << SaveOutcome::WorkingFolderGone << QSize(800, 950) << notSaved
        << QStringLiteral("De map bestaat niet meer.")
        << QStringLiteral("menu.png: the working folder %1 no longer exists");
    QTest::newRow("menu.png is a folder")
        << SaveOutcome::TargetIsFolder << QSize(800, 950) << notSaved
        << QStringLiteral("Onder die naam staat een map.")
        << QStringLiteral("%1/menu.png: it is no regular file");
    QTest::newRow("read-only folder") << SaveOutcome::ReadOnlyFolder << QSize(800, 950) << notSaved
                                      << QStringLiteral("In deze map mag niet worden geschreven.")
                                      << QStringLiteral("%1/menu.png: Read-only file system");
    QTest::newRow("disk full") << SaveOutcome::DiskFull << QSize(800, 950) << notSaved
                               << QStringLiteral("De schijf is vol.")
                               << QStringLiteral("%1/menu.png: No space left on device");
    QTest::newRow("link of another user in a shared folder")
        << SaveOutcome::PlantedLink << QSize(800, 950) << notSaved
        << QStringLiteral("Onder die naam staat een koppeling van een andere gebruiker.")
        << QStringLiteral("%1/menu.png: a symbolic link of another user (uid 65534)");
}

// Prepares the folder, opens the window, prints and leaves the preview with Escape, then checks
// the note. Failure rows return after checking the reason, the one diagnostic line and the
// untouched files. Success rows check the picture and the folder named, and only the Written rows
// go on to the note's place, clicks and focus.
void SaveNoteTest::noteAfterPrint()
{
    QFETCH(SaveOutcome, outcome);
    QFETCH(QSize, windowSize);
    QFETCH(QString, note);
    QFETCH(QString, reason);
    QFETCH(QString, warning);
    const bool root = ::geteuid() == 0;
    const bool needsRoot = outcome == SaveOutcome::ReadOnlyFolder ||
                           outcome == SaveOutcome::DiskFull || outcome == SaveOutcome::PlantedLink;
    if (needsRoot && !root)
        QSKIP("Needs root: it mounts a file system or plants a link of another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after dir, so it is destroyed first: the folder is left and its mounts undone
    // before QTemporaryDir deletes the tree. The canonical path matters because the folder in the
    // note is compared with this one, and a link in the temporary path would make them differ.
    RowFolder work(QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()));
    QByteArray name = "work";
    // 0xff occurs nowhere in UTF-8, so this name exists only as bytes and cannot make the round
    // trip through a plain UTF-8 decoding.
    if (outcome == SaveOutcome::FolderNameNotUtf8)
        name = "kaart \xff\xe9t\xe9";
    if (outcome == SaveOutcome::LongPath) {
        // A component of 200 bytes stays below the 255 a file name may have. Each round adds 201,
        // so 200 + 20 * 201 = 4220 bytes is the first length over 4200: 21 nested folders, with
        // the base path still to come in front.
        const QByteArray component(200, 'k');
        name = component;
        while (name.size() <= 4200)
            name += '/' + component;
    }
    QVERIFY(work.make(name));
    const QByteArray old = "het oude menu";
    QByteArray notes = "notities";
    switch (outcome) {
    case SaveOutcome::TargetIsFolder:
        QCOMPARE(::mkdirat(work.fd(), "menu.png", 0755), 0);
        break;
    case SaveOutcome::ReadOnlyFolder:
        // Written before the mounts, as nothing can be written after them. Linux takes the
        // read-only flag for a bind only in a second step, the remount, which affects this mount
        // and not the file system beneath. Permission bits would not do, since root passes them.
        QVERIFY(work.write("menu.png", old));
        if (!work.mount(nullptr, nullptr, MS_BIND) ||
            !work.mount(nullptr, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY))
            QSKIP("Cannot mount a folder read-only here");
        break;
    case SaveOutcome::DiskFull:
        // The mount comes first because it hides whatever the folder held. With 4 KiB pages the 64
        // KiB are 16 pages: the old menu takes one and the filler twelve, which leaves about three
        // for the new picture.
        if (!work.mount("tmpfs", "size=64k", 0))
            QSKIP("Cannot mount a small file system here");
        QVERIFY(work.write("menu.png", old));
        // Full but for a few blocks: a card's PNG does not fit.
        QVERIFY(work.write("vuller", QByteArray(48 * 1024, 'v')));
        break;
    case SaveOutcome::PlantedLink:
    case SaveOutcome::OwnLink:
        // World-writable with the sticky bit, as /tmp is. Both link rows use the same folder mode
        // and the same target, so the owner of the link is what sets them apart.
        QCOMPARE(::chmod(work.path().constData(), 01777), 0);
        QVERIFY(work.write("../notes.txt", notes));
        if (outcome == SaveOutcome::OwnLink) {
            QCOMPARE(::symlinkat("../notes.txt", work.fd(), "menu.png"), 0);
            break;
        }
        // Planted by another user (nobody, uid 65534), who may pass through
        // to the shared folder.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        QCOMPARE(QProcess::execute(QStringLiteral("runuser"),
                                   {"-u", "nobody", "--", "ln", "-s", "../notes.txt",
                                    QFile::decodeName(work.path() + "/menu.png")}),
                 0);
        break;
    default:
        break;
    }
    QVERIFY(work.enter());
    const QString folder = FileName::fromBytes(work.path());
    // QString::arg() prints a warning of its own when the text has no place marker, as in the
    // success rows, where the cell is empty. The folder goes through oneLine() because the
    // expected text is compared with a diagnostic line.
    if (warning.contains(QLatin1String("%1")))
        warning = warning.arg(DiagnosticText::oneLine(folder));

    auto window = CardTestSupport::showWindow(windowSize);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePage *page = window->homePage();
    MyHomePageState *state = page->state();
    MenuTextField *typing = state->row(QStringLiteral("A"))->textField();
    typing->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), typing);
    if (outcome == SaveOutcome::FolderRecreated || outcome == SaveOutcome::WorkingFolderGone) {
        // Removed only now, with the process already inside it and the window open, so the save
        // meets a working directory that has lost its name. A folder made again has the same path
        // but is another directory; reopen() moves the descriptor to it, or the later read would
        // look in the dead one.
        QVERIFY(QDir(QFile::decodeName(work.path())).removeRecursively());
        if (outcome == SaveOutcome::FolderRecreated) {
            QCOMPARE(::mkdir(work.path().constData(), 0755), 0);
            work.reopen();
        }
    }
    // Recording starts after the preparation, so the lines counted below are those of the print
    // alone.
    WarningRecorder warnings;

    state->ON_PrintCard();
    PreviewOverlay *overlay = waitForPreview(window.get());
    QVERIFY(overlay);
    // The key goes to whatever has the focus once the preview is open, as a real key press would.
    // The note is then expected on the page, not on the preview.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QTRY_VERIFY(noteShows(page));
    SaveNote *shown = noteOf(page);
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->isFailure(), !reason.isEmpty());
    if (!reason.isEmpty()) {
        // One line on the diagnostic output, and the note says why; it
        // stays until it is closed.
        QCOMPARE(shown->detail(), reason);
        QVERIFY(!shown->leavesByItself());
        QVERIFY(!shown->openFolderButton()->isVisible());
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith(warning),
                 qPrintable(warnings.lines().first()));
        // Nothing else was touched: the old file, the link's target.
        if (outcome == SaveOutcome::ReadOnlyFolder || outcome == SaveOutcome::DiskFull)
            QCOMPARE(work.read("menu.png"), old);
        if (outcome == SaveOutcome::PlantedLink) {
            // The link's target still has its old bytes, and the name is still a link. Without
            // AT_SYMLINK_NOFOLLOW the call would describe the target, and S_ISLNK could not be
            // true.
            QCOMPARE(work.read("../notes.txt"), notes);
            struct stat st
            {
            };
            QCOMPARE(::fstatat(work.fd(), "menu.png", &st, AT_SYMLINK_NOFOLLOW), 0);
            QVERIFY(S_ISLNK(st.st_mode));
        }
        // An empty folder joined with the file name would give /menu.png, which root could really
        // write.
        QVERIFY(!QFile::exists(QStringLiteral("/menu.png")));
        QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
        QVERIFY(!shown->isVisible());
        return;
    }

    // Written where the owner works, whole; the note names that folder.
    const QByteArray png = work.read(outcome == SaveOutcome::OwnLink ? "../notes.txt" : "menu.png");
    // On a failure the message shows the first 40 bytes, which tells "<missing>" from a damaged
    // picture.
    QVERIFY2(!QImage::fromData(png, "PNG").isNull(), png.left(40).constData());
    if (outcome == SaveOutcome::OwnLink) {
        struct stat st
        {
        };
        // The picture was read from the target above; here the name must still be a link. A save
        // that renamed a new file over menu.png would replace the link and leave the target with
        // its old notes.
        QCOMPARE(::fstatat(work.fd(), "menu.png", &st, AT_SYMLINK_NOFOLLOW), 0);
        QVERIFY(S_ISLNK(st.st_mode));
    }
    QCOMPARE(shown->folder(), folder);
    QCOMPARE(shown->detail(), QDir::toNativeSeparators(FileName::shown(folder)));
    QVERIFY(shown->openFolderButton()->isVisible());
    QVERIFY(shown->leavesByItself());
    QVERIFY(warnings.lines().isEmpty());
    if (outcome != SaveOutcome::Written)
        return;

    // Over the card below the title bar, clear of the print button and of
    // every slot, on top of what lies there.
    const QRect noteRect = shown->geometry();
    QCOMPARE(slotsUnder(state, noteRect), QStringList());
    QVERIFY(page->rect().contains(noteRect));
    QVERIFY(noteRect.top() >= state->titleBar()->geometry().bottom());
    QVERIFY(noteRect.intersects(state->cardArea()->geometry()));
    QVERIFY(!noteRect.intersects(state->printButton()->geometry()));
    // childAt() gives the topmost child at a point, so anything lying over the note would be found
    // instead of it. The two corner points are 2 pixels inside, and a label or button of the note
    // counts as the note.
    for (const QPoint &p : {noteRect.center(), noteRect.topLeft() + QPoint(2, 2),
                            noteRect.bottomRight() - QPoint(2, 2)}) {
        QWidget *hit = page->childAt(p);
        QVERIFY(hit == shown || shown->isAncestorOf(hit));
    }

    // The typing goes on where it was; clicks on the note stop at it.
    QCOMPARE(QApplication::focusWidget(), typing);
    // The first click lands on whatever part of the note is at its centre, in that widget's own
    // coordinates, the second on the note's margin at (4, 4). Neither may reach the card, move the
    // focus out of the text field or close the note.
    PressCounter presses(state->cardArea());
    QTest::mouseClick(page->childAt(noteRect.center()), Qt::LeftButton, {},
                      page->childAt(noteRect.center())->mapFrom(page, noteRect.center()));
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(presses.presses, 0);
    QCOMPARE(QApplication::focusWidget(), typing);
    QVERIFY(shown->isVisible());

    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    QVERIFY(!shown->isVisible());
    QCOMPARE(QApplication::focusWidget(), typing);
}

void SaveNoteTest::noteGivesWay_data()
{
    QTest::addColumn<bool>("failure");
    QTest::newRow("saved") << false;
    QTest::newRow("not saved") << true;
}

// Sends the note away twice, by focus and then by pointer, and follows which slot it covers after
// each move. The order matters: the slot found after one step is the one the next step enters.
void SaveNoteTest::noteGivesWay()
{
    QFETCH(bool, failure);
    // A laptop's short window with the card scrolled down: every place
    // for the note would cover some slot.
    auto window = CardTestSupport::showWindow({800, 700});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePage *page = window->homePage();
    MyHomePageState *state = page->state();
    QScrollBar *bar = state->cardScroller()->verticalScrollBar();
    bar->setValue(bar->maximum());
    MenuTextField *fieldD = state->row(QStringLiteral("D"))->textField();
    // With D focused before the note appears, the note has to choose its place around that slot,
    // which the check after it confirms.
    fieldD->setFocus();
    QTRY_VERIFY(fieldD->hasFocus());

    SaveNote *note = SaveNote::on(page);
    if (failure)
        note->showFailure(Failure(QStringLiteral("Niet opgeslagen: menu.png"),
                                  QStringLiteral("De schijf is vol."),
                                  QStringLiteral("disk full")));
    else
        note->showSaved(QStringLiteral("menu.png"), QStringLiteral("/tmp"));
    const auto covered = [&] { return slotsUnder(state, note->geometry()); };
    QCOMPARE(covered().size(), 1);
    QVERIFY(!covered().contains(QStringLiteral("D")));
    QVERIFY(!note->geometry().intersects(state->printButton()->geometry()));

    // The focus going into the slot it covers sends it elsewhere.
    const QString first = covered().first();
    state->row(first)->textField()->setFocus();
    QTRY_VERIFY(!covered().contains(first));
    // Still one slot, now another: the note moved rather than hid.
    QCOMPARE(covered().size(), 1);

    // So does the pointer, going onto it over a slot; a success then
    // leaves by itself, a failure stays.
    const QString second = covered().first();
    const QRect rowOnPage(state->row(second)->mapTo(page, QPoint()), state->row(second)->size());
    // The centre of the overlap of note and row, so the pointer is on the note and over the slot
    // at once. It first goes to x = 4 at the same height and then across, so it arrives at the
    // note by a move from elsewhere.
    const QPoint pointer = (note->geometry() & rowOnPage).center();
    QTest::mouseMove(window.get(), page->mapTo(window.get(), QPoint(4, pointer.y())));
    QTest::mouseMove(window.get(), page->mapTo(window.get(), pointer));
    QTRY_VERIFY(!note->geometry().contains(pointer));
    QVERIFY(!covered().contains(second));
    QVERIFY(note->isVisible());
    QCOMPARE(note->leavesByItself(), !failure);

    // Scrolled back up, the top of the card has room for it again.
    bar->setValue(0);
    // Giving way is not final: once a place free of slots exists again, the note has to take it.
    QTRY_COMPARE(covered(), QStringList());
    QTest::mouseClick(note->closeButton(), Qt::LeftButton);
}

void SaveNoteTest::noteTexts_data()
{
    QTest::addColumn<int>("kind"); // 0 saved, 1 printed, 2 sent to a printer, 3 failed
    // Holds the file name for kind 0, the printer's name for 1 and 2, where it may be empty, and
    // the reason for 3.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    // At 122 characters it cannot fit the 480 pixel host and has to be shortened on screen, while
    // the expected description keeps it whole.
    const QString longFolder =
        QStringLiteral("/home/restaurant/Documenten/Menukaarten/Zomer 2026/Terras en zaal/"
                       "Definitief na overleg met de chef/Versie voor de drukker");
    QTest::newRow("saved") << 0 << QStringLiteral("menu.png") << QStringLiteral("/tmp/kaart")
                           << QStringLiteral("Opgeslagen: menu.png")
                           << QStringLiteral("In de map /tmp/kaart");
    QTest::newRow("saved, long folder shortened in the middle")
        << 0 << QStringLiteral("menu.pdf") << longFolder << QStringLiteral("Opgeslagen: menu.pdf")
        << QStringLiteral("In de map ") + longFolder;
    QTest::newRow("printed") << 1 << QString() << QString() << QStringLiteral("Afgedrukt")
                             << QString();
    QTest::newRow("printed on a named printer")
        << 1 << QStringLiteral("Kantoor HP") << QString()
        << QStringLiteral("Afgedrukt op Kantoor HP") << QString();
    // Where the print system cannot tell whether it took the job.
    QTest::newRow("sent to a printer") << 2 << QStringLiteral("Kantoor HP") << QString()
                                       << QStringLiteral("Naar Kantoor HP gestuurd") << QString();
    QTest::newRow("not saved: the reason is the detail")
        << 3 << QStringLiteral("De schijf is vol.") << QString()
        << QStringLiteral("Niet opgeslagen: menu.png") << QStringLiteral("De schijf is vol.");
}

void SaveNoteTest::noteTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    QFETCH(QString, description);
    QWidget host;
    host.resize(480, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // A first note, then this one in its place.
    SaveNote::on(&host)->showSaved(QStringLiteral("eerder.png"), QStringLiteral("/tmp"));
    // Asks on() a second time, as a later save would, instead of keeping the first pointer.
    SaveNote *note = SaveNote::on(&host);
    if (kind == 0)
        note->showSaved(argument, folder);
    else if (kind == 3)
        note->showFailure(Failure(text, argument, QStringLiteral("menu.png: No space left")));
    else
        note->showPrinted(argument, kind == 1);
    QCOMPARE(note->isFailure(), kind == 3);
    QCOMPARE(note->leavesByItself(), kind != 3);
    // The test runs no event loop between the two calls, so a first note merely marked for later
    // deletion would still be counted here.
    QCOMPARE(host.findChildren<SaveNote *>().size(), 1);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), text);
    QCOMPARE(note->openFolderButton()->isVisible(), !folder.isEmpty());
    // Neither the note nor its buttons may take the focus, or a click on them would interrupt
    // typing in the card.
    QCOMPARE(note->focusPolicy(), Qt::NoFocus);
    QCOMPARE(note->openFolderButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(note->closeButton()->focusPolicy(), Qt::NoFocus);

    // On screen: the folder, shortened in the middle to the room there is.
    if (!folder.isEmpty()) {
        const QString shown = note->shownFolder();
        // Labels come in the order of the note's children, so the folder's label has to remain the
        // last QLabel for this lookup to hold.
        const auto *label = note->findChildren<QLabel *>().last();
        QCOMPARE(label->text(), shown);
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        // Shortening has to keep both ends of the path. The 40 lies between the two folders used
        // here, 10 and 122 characters: the first must appear without an ellipsis (U+2026), the
        // second with one.
        QVERIFY(shown.startsWith(folder.left(5)));
        QVERIFY(shown.endsWith(folder.right(5)));
        QCOMPARE(shown.contains(QChar(0x2026)), folder.size() > 40);
    }

    // Screen readers: a notification in Dutch, with the whole folder. (The
    // alert it sends as it shows reaches no handler without a platform
    // accessibility bridge, so it cannot be seen here.)
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(note);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), text);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void SaveNoteTest::openFolder_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("file manager opens") << true;
    QTest::newRow("nothing opens it") << false;
}

void SaveNoteTest::openFolder()
{
    QFETCH(bool, opens);
    QWidget host;
    host.resize(600, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QList<QUrl> asked;
    // The opener is shared by all notes and this lambda refers to locals of the test, so it is
    // taken out again right after the click, before a check can return early.
    SaveNote::setUrlOpener([&](const QUrl &url) {
        asked << url;
        return opens;
    });
    WarningRecorder warnings;
    const QString folder = QStringLiteral("/tmp/een map");

    SaveNote *note = SaveNote::on(&host);
    note->showSaved(QStringLiteral("menu.png"), folder);
    QTest::mouseClick(note->openFolderButton(), Qt::LeftButton);
    SaveNote::setUrlOpener({});

    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(folder)});
    // The space survives in the readable form of the URL, so the folder was passed as a local path
    // and not parsed as URL text.
    QCOMPARE(asked.first().toString(), QStringLiteral("file:///tmp/een map"));
    QCOMPARE(warnings.lines(),
             opens ? QStringList()
                   : QStringList{QStringLiteral("Cannot open the folder ") + folder});
    // Where nothing opens it, the note says so, with the folder to find by hand.
    QCOMPARE(note->isFailure(), !opens);
    QCOMPARE(note->text(), opens ? QStringLiteral("Opgeslagen: menu.png")
                                 : QStringLiteral("De map kan niet worden geopend."));
    if (!opens) {
        QCOMPARE(note->detail(), QStringLiteral("Het bestand staat in ") + folder);
        QVERIFY(!note->openFolderButton()->isVisible());
        QVERIFY(note->isVisible());
    }
}

void SaveNoteTest::captureLeavesNoteOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePage *page = window->homePage();
    MyHomePageState *state = page->state();
    // Taken before any note exists; the later captures are measured against this picture.
    const QImage without = capture(state);
    QVERIFY(!without.isNull());

    // A note over the card's top, then a print while it shows.
    SaveNote::on(page)->showSaved(QStringLiteral("menu.png"), QStringLiteral("/een/andere/map"));
    QVERIFY(noteShows(page));
    // Without this overlap the comparison after it would prove nothing, since a note beside the
    // card could not show up in the picture.
    QVERIFY(noteOf(page)->geometry().intersects(state->cardArea()->geometry()));
    QCOMPARE(capture(state), without);

    state->ON_PrintCard();
    QVERIFY(waitForPreview(window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const QString written = QDir(dir.path()).filePath(QStringLiteral("menu.png"));
    // Waits for the folder and not for a visible note, because the old note is already visible.
    // Its made-up folder differs from the real one, so the change marks the end of the save.
    QTRY_COMPARE(noteOf(page)->folder(), QFileInfo(dir.path()).canonicalFilePath());
    QCOMPARE(QImage(written, "PNG").convertToFormat(QImage::Format_ARGB32), without);
    // The new note took the old one's place.
    QCOMPARE(page->findChildren<SaveNote *>().size(), 1);
    QVERIFY(noteShows(page));
}

// Prints from the preview to a PDF and expects the note on the preview, which is still open, and
// none on the page behind it.
void SaveNoteTest::printedToFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    window->homePage()->state()->ON_PrintCard();
    PreviewOverlay *overlay = waitForPreview(window.get());
    QVERIFY(overlay);

    // The dialog answered as the user would when printing to a file.
    overlay->print();
    QPrintDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = overlay->findChild<QPrintDialog *>()));
    const QString file =
        QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath(QStringLiteral("afdruk.pdf"));
    // The printer is set up before the signal below, because a direct connection runs the
    // receivers inside that call and they would otherwise find the old settings.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(file);
    dialog->printer()->setResolution(150);
    // Emits the signal itself, with no real press of a button, so the dialog does not close
    // through it and is closed by hand afterwards.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted", Qt::DirectConnection));
    dialog->close();

    QTRY_VERIFY_WITH_TIMEOUT(noteShows(overlay), 20000);
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(noteOf(overlay)->text(), QStringLiteral("Opgeslagen: afdruk.pdf"));
    QCOMPARE(noteOf(overlay)->folder(), QFileInfo(dir.path()).canonicalFilePath());
    QVERIFY(!noteShows(window->homePage()));
    overlay->dismiss();
}

QTEST_MAIN(SaveNoteTest)
#include "tst_savenote.moc"
