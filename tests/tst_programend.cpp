// The program run as a child process with a user's actions played into it
// (scripted_program): whatever was picked and whatever is under way, closing
// the window ends the process, and what the user asked to be written is
// written in full.
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

class ProgramEndTest : public QObject
{
    Q_OBJECT
private slots:
    void fifosAndAStuckRead();
    void pdfSavedRightBeforeClosing();
    void pastedFilesGoWithTheProgram_data();
    void pastedFilesGoWithTheProgram();
    void pastesOfAKilledRunGoAtTheNextStart_data();
    void pastesOfAKilledRunGoAtTheNextStart();

private:
    // Runs the scenario to its end; its output lines.
    QStringList
    run(const QString &scenario, const QString &workingDirectory,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

QStringList ProgramEndTest::run(const QString &scenario, const QString &workingDirectory,
                                const QProcessEnvironment &environment)
{
    QProcess program;
    program.setWorkingDirectory(workingDirectory);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + "/scripted_program", {scenario});
    if (!program.waitForStarted(10000))
        return {"<did not start>"};
    // The scenario takes a second or two; a process that does not end
    // after the window has closed is killed, and the test fails.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return QString::fromUtf8(program.readAllStandardOutput()).split('\n') << "<killed>";
    }
    QStringList lines =
        QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        lines << QStringLiteral("<exit %1>").arg(program.exitCode());
    return lines;
}

void ProgramEndTest::fifosAndAStuckRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList steps = run("fifos", dir.path());
    QCOMPARE(steps, (QStringList{"step: picture shown", "step: preview open",
                                 "step: menu.png written", "step: ended"}));
    // The card shows the picture of C; the FIFOs' slots stay white.
    const QImage card(dir.filePath("menu.png"));
    QVERIFY(!card.isNull());
    QCOMPARE(card.size(), QSize(800, 894));
    // Column top (894 - 850) / 2 = 22; the image areas' centres at x 212.
    QCOMPARE(card.pixelColor(212, 22 + 210 + 71), QColor(Qt::white)); // A
    QCOMPARE(card.pixelColor(212, 22 + 370 + 71), QColor(Qt::white)); // B
    QCOMPARE(card.pixelColor(212, 22 + 530 + 71), QColor(Qt::green)); // C
}

void ProgramEndTest::pdfSavedRightBeforeClosing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList steps = run("pdf", dir.path());
    QCOMPARE(steps, (QStringList{"step: preview open", "step: window closed", "step: ended"}));
    // Closed with the preview open: no menu.png; the PDF complete.
    QVERIFY(!QFile::exists(dir.filePath("menu.png")));
    QFile pdf(dir.filePath("menu.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    QProcess info;
    info.start("pdfinfo", {pdf.fileName()});
    QVERIFY(info.waitForFinished(20000));
    QCOMPARE(info.exitCode(), 0);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(out));
}

void ProgramEndTest::pastedFilesGoWithTheProgram_data()
{
    QTest::addColumn<bool>("home");

    QTest::newRow("in the cache folder") << true;
    // Without a home folder: a private folder among the temporary ones.
    QTest::newRow("no home folder") << false;
}

void ProgramEndTest::pastedFilesGoWithTheProgram()
{
    QFETCH(bool, home);
    QTemporaryDir dir;
    QTemporaryDir runtime; // Qt's own, kept apart
    QVERIFY(dir.isValid() && runtime.isValid());
    QVERIFY(QDir(dir.path()).mkdir("cache") && QDir(dir.path()).mkdir("tmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", dir.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    if (home) {
        environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    } else {
        environment.remove("HOME");
        environment.remove("XDG_CACHE_HOME");
    }
    const QStringList lines = run("paste", dir.path(), environment);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(QStringLiteral("folder: ") +
                                 dir.filePath(home ? "cache" : "tmp/menukaart-")),
             qPrintable(lines[0]));
    QCOMPARE(lines.mid(1),
             (QStringList{"step: pasted picture shown", "step: window closed", "step: ended"}));
    // Nothing left of the pastes, however far their writes had come.
    QDirIterator left(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    QStringList found;
    while (left.hasNext())
        found << left.next();
    found.sort();
    QStringList expected{dir.filePath("cache"), dir.filePath("tmp")};
    if (home)
        expected.insert(1, dir.filePath("cache/Dorsel menukaart"));
    QVERIFY2(found == expected, qPrintable(found.join(QStringLiteral(", "))));
}

void ProgramEndTest::pastesOfAKilledRunGoAtTheNextStart_data()
{
    QTest::addColumn<int>("signal"); // 0: the first run is still running

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP (logged out)") << int(SIGHUP);
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("still running") << 0;
}

void ProgramEndTest::pastesOfAKilledRunGoAtTheNextStart()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QTemporaryDir runtime;
    QVERIFY(dir.isValid() && runtime.isValid());
    QVERIFY(QDir(dir.path()).mkdir("cache") && QDir(dir.path()).mkdir("tmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", dir.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    // Files of the same names that no run of the program made.
    const QString cache = dir.filePath("cache/Dorsel menukaart");
    QVERIFY(QDir().mkpath(cache + "/menukaart-nolock"));
    QStringList strangers{cache + "/menukaart-nolock/geplakt-abcdef.png",
                          cache + "/geplakt-abcdef.png", cache + "/menukaart-broken.lock"};
    for (const QString &path : strangers) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QProcess first;
    first.setWorkingDirectory(dir.path());
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QCoreApplication::applicationDirPath() + "/scripted_program", {"keep"});
    const auto stop = qScopeGuard([&first] {
        first.kill();
        first.waitForFinished();
    });
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += first.readAllStandardOutput();
            return output.contains("step: pasted picture shown\n") ||
                   first.state() == QProcess::NotRunning;
        },
        60000));
    const QRegularExpression keptLine("kept: ([^\n]+)\n");
    const QString kept = keptLine.match(QString::fromUtf8(output)).captured(1);
    QVERIFY2(kept.startsWith(cache + "/menukaart-"), qPrintable(output));
    QVERIFY(QFile::exists(kept));
    if (signal) {
        QCOMPARE(::kill(pid_t(first.processId()), signal), 0);
        QVERIFY(first.waitForFinished(20000));
        QVERIFY(QFile::exists(kept)); // nobody removed it
    }

    // The next start removes what the ended run left, and only that.
    QCOMPARE(run("start", dir.path(), environment), (QStringList{"step: ended"}));
    QCOMPARE(QFile::exists(kept), !signal);
    QCOMPARE(QFileInfo::exists(QFileInfo(kept).path()), !signal);
    QCOMPARE(QFileInfo::exists(QFileInfo(kept).path() + ".lock"), !signal);
    for (const QString &path : strangers)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

QTEST_GUILESS_MAIN(ProgramEndTest)
#include "tst_programend.moc"
