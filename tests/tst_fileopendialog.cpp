// The Linux file-open dialog end to end, with fake dialog programs that are
// the only programs on PATH.
#include "TestHelpers.h"
#include "platform/diagnostics/Failure.h"
#include "platform/dialog/FileOpenDialog.h"
#include "platform/dialog/FileOpenDialogLinux.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Printed by many of the fake programs and never opened, so no such file has to exist. The rows
// paste it into shell lines without quotes ("echo " + Chosen), so it must stay free of spaces,
// quotes and other characters the shell treats specially.
const QString Chosen = QStringLiteral("/home/ann/Pictures/soep.jpg");

FileOpenRequest imageRequest()
{
    FileOpenRequest request;
    request.extensions = {QStringLiteral("jpg"), QStringLiteral("png")};
    return request;
}

// How one open() ended, seen from a continuation without context, so the
// thread it runs on is the thread the backend answered on.
struct Outcome
{
    // Set last in both handlers, so a wait that sees true also finds the other fields filled.
    bool done = false;
    QStringList paths;
    // Stays empty when the dialog gave an answer, even an empty one. Tests compare it with
    // QString() to tell "nothing chosen" from a real failure.
    QString failure;
    QThread *thread = nullptr;
};

// Returns at once, without waiting. Both handlers hold the shared pointer, so the Outcome outlives
// a test that leaves early. They cover a result and a Failure; a cancelled future or another
// exception type reaches neither, and `done` then stays false.
std::shared_ptr<Outcome> watch(QFuture<QStringList> future)
{
    auto outcome = std::make_shared<Outcome>();
    // Passing a context object here would move the handler to that object's thread, and the thread
    // check in answer() would then prove nothing.
    future
        .then([outcome](const QStringList &paths) {
            outcome->paths = paths;
            outcome->thread = QThread::currentThread();
            outcome->done = true;
        })
        .onFailed([outcome](const Failure &failure) {
            outcome->failure = failure.diagnostic();
            outcome->thread = QThread::currentThread();
            outcome->done = true;
        });
    return outcome;
}

} // namespace

// Each test installs shell scripts under the names of real dialog programs, opens a dialog and
// spins the event loop until the future ends. It then compares the Outcome, and often also what
// the scripts recorded about their own run. PATH, the bin folder and the dialog are shared by all
// tests, so init() empties the folder before each row and cleanup() waits until the last row's
// processes are gone. Only arguments() starts no program.
class TestFileOpenDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    // PATH as it was before initTestCase() replaced it, put back at the end.
    QByteArray m_savedPath;
    std::unique_ptr<FileOpenDialog> m_dialog;

    // A fake dialog program that writes its arguments, one a line, to
    // <name>.argv and its working directory to <name>.cwd, then runs `body`.
    QByteArray fake(const QString &name, const QByteArray &body) const
    {
        // The path goes into the script between single quotes, so spaces in it do no harm, but a
        // single quote would end the string early. The arguments and the folder are recorded
        // before `body` runs, so they are there even when the body exits with an error or kills
        // the shell.
        const QByteArray record = QFile::encodeName(m_bin.filePath(name));
        return "#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
               record +
               ".argv'\n"
               "pwd > '" +
               record + ".cwd'\n" + body + "\n";
    }

    // A failed QVERIFY leaves only this function: the row is marked as failed, but the calling
    // test goes on. With `executable` false the script is written without the execute bit, which a
    // lookup on PATH must then pass over.
    void install(const QString &name, const QByteArray &script, bool executable = true)
    {
        QFile file(m_bin.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        // Closing writes out the buffer and gives up the write handle. Linux can refuse to run a
        // file that is still open for writing ("text file busy"), so this must come before any
        // start.
        file.close();
        if (executable)
            QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    // Tells "never started" from "started without arguments": a missing record gives "<not run>",
    // an empty one gives an empty list. For "a\nb\n" the split yields "a", "b" and "", and
    // dropping the last leaves the two arguments. An argument that itself holds a line break comes
    // back as several entries.
    QStringList recorded(const QString &name, const char *what) const
    {
        QFile file(m_bin.filePath(name + QLatin1Char('.') + QLatin1String(what)));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast(); // after the last line break
        return lines;
    }

    std::shared_ptr<Outcome> finish(QFuture<QStringList> future)
    {
        auto outcome = watch(future);
        // QVERIFY expands to a plain `return;`, which would not compile in a function that returns
        // a value, hence the lambda. QTest::qWaitFor keeps the event loop running, which QProcess
        // needs to report its output and its end. After 20 seconds the row fails, but the Outcome
        // is still returned, with `done` false.
        [&] { QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 20000)); }();
        return outcome;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        m_savedPath = qgetenv("PATH");
        // From here on the lookup sees nothing but the fakes, so an installed zenity cannot open a
        // real window. It also means the scripts must call outside tools by full path, such as
        // /bin/sleep; a bare name works only for what the shell has built in.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        m_dialog = createFileOpenDialog();
    }

    void cleanupTestCase() { qputenv("PATH", m_savedPath); }

    // Runs before each data row, not just each test function. Without it a .argv file from an
    // earlier row would make recorded() report a program that did not run this time, and a program
    // left behind could be picked instead of the expected one.
    void init()
    {
        QDir bin(m_bin.path());
        for (const QString &name : bin.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(bin.remove(name));
    }

    // Every dialog program's QProcess is gone once it has answered.
    void cleanup()
    {
        // Retries while the event loop runs, so deferred deletions get their chance. The search
        // goes through all levels below the application object, and a process object left over
        // from this row makes the row fail here.
        QTRY_COMPARE(QCoreApplication::instance()->findChildren<QProcess *>().size(), 0);
    }

    // `body` is what the fake zenity does after recording its call, and `multiple` becomes
    // allowMultiple. `warning` need only be a part of the expected line, so rows can leave out the
    // text around it.
    void answer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning"); // the one diagnostic line, "" for none

        const QStringList none;
        QTest::newRow("path, warnings on stderr")
            << QByteArray("echo 'Gtk-WARNING: no parent' >&2\necho " + Chosen.toUtf8()) << false
            << QStringList{Chosen} << QString();
        // The answer comes only after 0.3 seconds, so it has to be picked up by the event loop and
        // not right after the start.
        QTest::newRow("waits before answering")
            << QByteArray("/bin/sleep 0.3\necho " + Chosen.toUtf8()) << false << QStringList{Chosen}
            << QString();
        QTest::newRow("spaces and non-ASCII")
            << QByteArray("echo '/home/ann/Mijn fotos/crème brûlée ü.jpg'") << false
            << QStringList{QStringLiteral("/home/ann/Mijn fotos/crème brûlée ü.jpg")} << QString();
        // One path was asked for: an answer of two lines names two things,
        // and the program cannot tell which one the user meant.
        QTest::newRow("two lines: refused")
            << QByteArray("printf '/home/ann/a\\nb.jpg\\n'") << false << none
            << QStringLiteral("holds more than one line where one path was asked for "
                              "(\"/home/ann/a\\nb.jpg\")");
        // One line break at the end belongs to a normal answer. Here a second one follows, so an
        // empty line remains after the path and the answer counts as two lines.
        QTest::newRow("an empty second line: refused")
            << QByteArray("printf '/home/ann/a.jpg\\n\\n'") << false << none
            << QStringLiteral("holds more than one line");
        // The system would read the path only up to the NUL: red.jpg.
        QTest::newRow("NUL byte: refused")
            << QByteArray("printf '/home/ann/red.jpg\\000junk\\n'") << false << none
            << QStringLiteral(
                   "holds a NUL byte, which no path holds (\"/home/ann/red.jpg\\x00junk\")");
        // The whole answer is refused, including /a.jpg, which has nothing wrong with it.
        QTest::newRow("NUL byte among several: refused")
            << QByteArray("printf '/a.jpg\\n/b.jpg\\000\\n'") << true << none
            << QStringLiteral("holds a NUL byte");
        // The shell's printf turns \033 into the byte 0x1b. The warning must show it as the four
        // characters \x1b, and the line breaks as \r and \n, so it stays one line and sends no raw
        // control bytes to a terminal.
        QTest::newRow("control bytes escaped in the line")
            << QByteArray("printf '/home/ann/\\033[31mrood\\r\\nb.jpg\\n'") << false << none
            << QStringLiteral("(\"/home/ann/\\x1b[31mrood\\r\\nb.jpg\")");
        // 50 MB on one line, then the program waits: it is ended once the
        // answer is longer than any path, and only that much is read.
        QTest::newRow("50 MB answer: refused, the program ended")
            << QByteArray("/usr/bin/head -c 50000000 /dev/zero | /usr/bin/tr '\\000' a\necho\nexec "
                          "/bin/sleep 600")
            << false << none
            << QStringLiteral("is more than 16384 bytes long, more than any answer needs "
                              "(it begins \"aaaa");
        // `yes` never stops by itself, so the row can end only if the dialog gives up on it. The
        // output also has many lines where one was asked for, yet it is the length that must be
        // reported.
        QTest::newRow("endless answer: refused, the program ended")
            << QByteArray("/usr/bin/yes /home/ann/Pictures/soep.jpg") << false << none
            << QStringLiteral("is more than 16384 bytes long");
        // The limit is higher when several files may be chosen: 1048576 bytes instead of 16384.
        QTest::newRow("endless answer where several may be chosen")
            << QByteArray("/usr/bin/yes /home/ann/Pictures/soep.jpg") << true << none
            << QStringLiteral("is more than 1048576 bytes long");
        // Each line is 27 characters plus a line break, so 30000 lines make 840000 bytes, below
        // the limit of 1048576. Changing the path or the count can push the row over it. `head` is
        // last in the pipe and ends with status 0, which the script passes on.
        QTest::newRow("just under the limit, several chosen")
            << QByteArray("/usr/bin/yes /home/ann/Pictures/soep.jpg | /usr/bin/head -n 30000")
            << true << QStringList(30000, QStringLiteral("/home/ann/Pictures/soep.jpg"))
            << QString();
        QTest::newRow("no trailing line break")
            << QByteArray("printf '/home/ann/a.jpg'") << false
            << QStringList{QStringLiteral("/home/ann/a.jpg")} << QString();
        // Status 1 with no output is an ordinary cancel: no paths, no failure and no warning.
        // Compare the row below where a path is printed before a non-zero exit, which does give a
        // warning.
        QTest::newRow("cancelled: prints nothing, exits 1")
            << QByteArray("exit 1") << false << none << QString();
        QTest::newRow("prints nothing, exits 0")
            << QByteArray("exit 0") << false << none << QString();
        QTest::newRow("only a line break") << QByteArray("echo") << false << none << QString();
        QTest::newRow("path but non-zero exit")
            << QByteArray("echo " + Chosen.toUtf8() + "\nexit 5") << false << none
            << QStringLiteral("ended with status 5");
        // `$$` is the process id of the shell itself, so the started program dies by a signal, not
        // a tool inside it. The path it printed before that must not be used.
        QTest::newRow("crash after printing")
            << QByteArray("echo " + Chosen.toUtf8() + "\nkill -SEGV $$") << false << none
            << QStringLiteral("crashed");
        // Blank lines between paths are skipped when several may be chosen, so three lines give
        // two paths. Spaces within a name are kept.
        QTest::newRow("several chosen")
            << QByteArray("printf '/a b.jpg\\n\\n/c.png\\n'") << true
            << QStringList{QStringLiteral("/a b.jpg"), QStringLiteral("/c.png")} << QString();
    }

    void answer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, multiple);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        // Has to exist before open() is called, so that warnings from the very start of the run
        // are caught too.
        const WarningRecorder warnings;
        install(QStringLiteral("zenity"), fake(QStringLiteral("zenity"), body));
        // Taken before the dialog opens and used twice below: the program must have run in this
        // folder, and the test process must still be in it afterwards.
        const QString workingDir = QDir::currentPath();

        FileOpenRequest request = imageRequest();
        request.allowMultiple = multiple;
        const auto outcome = finish(m_dialog->open(request));
        QCOMPARE(outcome->failure, QString());
        QCOMPARE(outcome->paths, expected);
        // watch() recorded the thread its handler ran on. It must be the test's own thread, so
        // callers can use the answer without any locking or hand-over.
        QCOMPARE(outcome->thread, QThread::currentThread());
        QCOMPARE(recorded(QStringLiteral("zenity"), "cwd"), QStringList{workingDir});
        QCOMPARE(QDir::currentPath(), workingDir);
        if (warning.isEmpty()) {
            QCOMPARE(warnings.lines(), QStringList());
        } else {
            // Exactly one line, so a problem is not reported a second time at another level. The
            // second check prints the real line when the text does not match.
            QCOMPARE(warnings.lines().size(), 1);
            QVERIFY2(warnings.lines().first().contains(warning),
                     qPrintable(warnings.lines().first()));
        }
    }

    // A program that is found but does not start counts as an answer with no paths plus one
    // warning. It is not a Failure; that is kept for the case in noProgram(), where nothing was
    // found.
    void cannotStart()
    {
        // Found and executable, but its interpreter is missing.
        install(QStringLiteral("zenity"), "#!/nonexistent/sh\necho /a.jpg\n");
        const WarningRecorder warnings;
        const auto outcome = finish(m_dialog->open(imageRequest()));
        QCOMPARE(outcome->failure, QString());
        QCOMPARE(outcome->paths, QStringList());
        // Said once, naming the program.
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith("Cannot start the dialog program ") &&
                     warnings.lines().first().contains("zenity"),
                 qPrintable(warnings.lines().first()));
    }

    // The rows fix the order of preference: qarma, then kdialog, then zenity. `installed` programs
    // print the right path, `notExecutable` ones a wrong one, and `ran` names the single program
    // that may leave a record.
    void program_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("notExecutable");
        QTest::addColumn<QString>("ran");
        QTest::addColumn<QStringList>("arguments");

        // The filters' names as before, their patterns for any letter case.
        const QStringList zenityArgs{"--file-selection", "--title", "",
                                     "--file-filter=*.jpg *.png | *.[jJ][pP][gG] *.[pP][nN][gG]"};
        // With no start folder kdialog still gets ".", because its filter comes after the folder
        // and needs that place filled. Each extension is listed as given and in upper case: jpg
        // becomes *.jpg *.JPG.
        const QStringList kdialogArgs{"--title", "", "--getopenfilename", ".",
                                      "JPG File, PNG File (*.jpg *.JPG *.png *.PNG)"};
        const QStringList none;
        QTest::newRow("all three")
            << QStringList{"qarma", "kdialog", "zenity"} << none << "qarma" << zenityArgs;
        QTest::newRow("qarma, zenity")
            << QStringList{"qarma", "zenity"} << none << "qarma" << zenityArgs;
        QTest::newRow("kdialog, zenity")
            << QStringList{"kdialog", "zenity"} << none << "kdialog" << kdialogArgs;
        QTest::newRow("qarma") << QStringList{"qarma"} << none << "qarma" << zenityArgs;
        QTest::newRow("kdialog") << QStringList{"kdialog"} << none << "kdialog" << kdialogArgs;
        QTest::newRow("zenity") << QStringList{"zenity"} << none << "zenity" << zenityArgs;
        QTest::newRow("qarma not executable")
            << QStringList{"zenity"} << QStringList{"qarma"} << "zenity" << zenityArgs;
    }

    void program()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, notExecutable);
        QFETCH(QString, ran);
        QFETCH(QStringList, arguments);
        for (const QString &name : installed)
            install(name, fake(name, "echo " + Chosen.toUtf8()));
        for (const QString &name : notExecutable)
            install(name, fake(name, "echo /wrong.jpg"), false);

        const auto outcome = finish(m_dialog->open(imageRequest()));
        QCOMPARE(outcome->paths, QStringList{Chosen});
        // Goes through all program names the backend knows, not just those of this row, so a
        // second program started next to the right one is noticed.
        for (const QString &name : FileOpenDialogLinux::programs()) {
            if (name == ran)
                QCOMPARE(recorded(name, "argv"), arguments);
            else
                QCOMPARE(recorded(name, "argv"), QStringList{"<not run>"});
        }
    }

    // The script's name merely begins with zenity, so this also shows that a lookup needs the
    // exact name. With nothing found the future ends with a Failure, delivered on the test's
    // thread like an answer.
    void noProgram()
    {
        install(QStringLiteral("zenity.sh"), fake(QStringLiteral("zenity.sh"), "echo /a.jpg"));
        const auto outcome = finish(m_dialog->open(imageRequest()));
        QCOMPARE(outcome->failure,
                 QStringLiteral("Couldn't find the executable zenity in the path."));
        QCOMPARE(outcome->paths, QStringList());
        QCOMPARE(outcome->thread, QThread::currentThread());
    }

    void twoDialogsAnsweredOutOfOrder()
    {
        // The dialog titled "first" answers only once the test lets it.
        const QByteArray gate = QFile::encodeName(m_bin.filePath(QStringLiteral("go")));
        // The third argument is the title, after --file-selection and --title, so one script can
        // play both dialogs. The first one looks for the gate file every 0.05 seconds, at most 400
        // times or about 20 seconds, so it ends by itself even when the test fails before opening
        // the gate.
        install(QStringLiteral("zenity"),
                fake(QStringLiteral("zenity"),
                     "if [ \"$3\" = first ]; then\n"
                     "  n=0; while [ ! -e '" +
                         gate +
                         "' ] && [ $n -lt 400 ]; do /bin/sleep 0.05; n=$((n+1)); done\n"
                         "  echo /first.jpg\n"
                         "else echo /second.png; fi"));
        FileOpenRequest first = imageRequest();
        first.title = QStringLiteral("first");
        FileOpenRequest second = imageRequest();
        second.title = QStringLiteral("second");

        auto firstOutcome = watch(m_dialog->open(first));
        auto secondOutcome = watch(m_dialog->open(second));
        // No event loop has run since the two calls, so neither can have ended yet: open() must
        // return without waiting for the user.
        QVERIFY(!firstOutcome->done);
        QVERIFY(!secondOutcome->done);

        QVERIFY(QTest::qWaitFor([&] { return secondOutcome->done; }, 20000));
        // The second answer is in while the first dialog is still held at the gate, so one open
        // dialog neither blocks the other nor takes its answer.
        QVERIFY(!firstOutcome->done);
        QFile go(QFile::decodeName(gate));
        // Opening for writing creates the file, and that is all the script's -e test looks for;
        // nothing has to be written.
        QVERIFY(go.open(QIODevice::WriteOnly));
        QVERIFY(QTest::qWaitFor([&] { return firstOutcome->done; }, 20000));

        QCOMPARE(firstOutcome->paths, QStringList{"/first.jpg"});
        QCOMPARE(secondOutcome->paths, QStringList{"/second.png"});
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("arguments");

        // The folder gets a slash at its end, which makes zenity open it as a folder instead of
        // taking "ann" for a file name. The first part of the filter is the name shown, the part
        // after the bar the patterns used.
        QTest::newRow("zenity: one extension, title, folder")
            << "zenity" << QStringList{"jpg"} << "Kies"
            << "/home/ann" << false
            << QStringList{"--file-selection", "--title", "Kies",
                           "--file-filter=*.jpg | *.[jJ][pP][gG]", "--filename=/home/ann/"};
        // The separator is a real line break, so the paths come back one a line, the form the
        // "several chosen" row of answer_data() reads.
        QTest::newRow("qarma: several chosen")
            << "qarma" << QStringList{"jpg", "png"} << ""
            << "" << true
            << QStringList{"--file-selection",
                           "--title",
                           "",
                           "--file-filter=*.jpg *.png | *.[jJ][pP][gG] *.[pP][nN][gG]",
                           "--multiple",
                           "--separator=\n"};
        QTest::newRow("zenity: no extensions, no filter")
            << "zenity" << QStringList{} << ""
            << "" << false << QStringList{"--file-selection", "--title", ""};
        // Unlike zenity, kdialog gets the folder without an added slash. The names are joined by
        // commas, the patterns by spaces within one pair of brackets.
        QTest::newRow("kdialog: three extensions, title, folder")
            << "kdialog" << QStringList{"jpg", "png", "gif"} << "Kies"
            << "/home/ann" << false
            << QStringList{"--title", "Kies", "--getopenfilename", "/home/ann",
                           "JPG File, PNG File, GIF File (*.jpg *.JPG *.png *.PNG *.gif *.GIF)"};
        // Letters in any case; what is no letter stays as it is.
        QTest::newRow("zenity: digits and upper case asked for")
            << "zenity" << QStringList{"MP4", "jpeg"} << ""
            << "" << false
            << QStringList{"--file-selection", "--title", "",
                           "--file-filter=*.MP4 *.jpeg | *.[mM][pP]4 *.[jJ][pP][eE][gG]"};
        // --separate-output makes kdialog print one path a line, matching what zenity does with
        // its line break separator.
        QTest::newRow("kdialog: several chosen") << "kdialog" << QStringList{"jpg"} << ""
                                                 << "" << true
                                                 << QStringList{"--title",
                                                                "",
                                                                "--multiple",
                                                                "--separate-output",
                                                                "--getopenfilename",
                                                                ".",
                                                                "JPG File (*.jpg *.JPG)"};
    }

    void arguments()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, extensions);
        QFETCH(QString, title);
        QFETCH(QString, startFolder);
        QFETCH(bool, multiple);
        QFETCH(QStringList, arguments);
        // Filled by position: extensions, allowMultiple, title, startFolder. Title and folder are
        // both strings, so swapping them would still compile.
        const FileOpenRequest request{extensions, multiple, title, startFolder};
        QCOMPARE(FileOpenDialogLinux::arguments(program, request), arguments);
    }
};

// Gives the tests a QCoreApplication without a display. Its event loop drives the processes, and
// it is the object cleanup() searches for leftovers.
QTEST_GUILESS_MAIN(TestFileOpenDialog)
#include "tst_fileopendialog.moc"
