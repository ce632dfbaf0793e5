// The macOS file-open dialog end to end on any Unix, with a fake osascript
// that is the only program on PATH.
#include "platform/diagnostics/Failure.h"
#include "platform/dialog/FileOpenDialogMac.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each answer row writes a fake osascript, runs one choice through choose() and checks both the
// paths that come back and the exact arguments the script received. PATH holds only the temporary
// folder, so no real osascript can be reached. init() removes the script before every row, and a
// test that installs none therefore sees an empty PATH.
class TestFileOpenDialogMac : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_savedPath;

    // A fake osascript that writes its arguments, one a line, to osascript.argv, then runs `body`.
    void installOsascript(const QByteArray &body)
    {
        QFile file(m_bin.filePath(QStringLiteral("osascript")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Arguments are recorded before the body, so the cancel row, which exits with 1, still
        // leaves a record to compare. Opening with > replaces the record of the row before.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                   QFile::encodeName(m_bin.filePath(QStringLiteral("osascript.argv"))) + "'\n" +
                   body + "\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }

    QStringList recordedArguments() const
    {
        QFile file(m_bin.filePath(QStringLiteral("osascript.argv")));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<not run>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    // Runs one choice of jpg or png files and waits for its end.
    static void choose(QStringList *paths, QString *failure)
    {
        // Results leave through pointers because QVERIFY can be used only in a function that
        // returns nothing. The dialog object is a temporary, gone at the end of its statement, so
        // the answer has to arrive without it.
        FileOpenRequest request;
        request.extensions = {QStringLiteral("jpg"), QStringLiteral("png")};
        bool done = false;
        FileOpenDialogMac()
            .open(request)
            .then([&](const QStringList &answer) {
                *paths = answer;
                done = true;
            })
            .onFailed([&](const Failure &f) {
                *failure = f.diagnostic();
                done = true;
            });
        // Keeps the event loop running until a handler has fired. The handlers write to `done` and
        // to the caller's variables by reference, so all of these must still exist when the answer
        // comes.
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()));
    }

    void cleanupTestCase() { qputenv("PATH", m_savedPath); }

    void init() { QFile::remove(m_bin.filePath(QStringLiteral("osascript"))); }

    void answer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");

        // Files on the volume mounted at "/" are named through it.
        const QByteArray boot = FileOpenDialogMac::bootVolumeName().toUtf8();
        // The name comes from the same function the dialog offers, so the row does not depend on
        // how this machine's disk is called. The volume name is dropped and each colon becomes a
        // slash.
        QTest::newRow("alias on the boot volume")
            << QByteArray("echo 'alias " + boot + ":Users:ann:Pictures:soep.jpg'")
            << QStringList{QStringLiteral("/Users/ann/Pictures/soep.jpg")};
        QTest::newRow("spaces and non-ASCII")
            << QByteArray("echo 'alias " + boot + ":Users:ann:Mijn fotos:crème brûlée.jpg'")
            << QStringList{QStringLiteral("/Users/ann/Mijn fotos/crème brûlée.jpg")};
        QTest::newRow("other volume")
            << QByteArray("echo 'alias Foto USB:2024:soep.png'")
            << QStringList{QStringLiteral("/Volumes/Foto USB/2024/soep.png")};
        // The error text goes to stderr and the status is 1, yet the result is an empty answer and
        // no failure.
        QTest::newRow("cancel: error text, exit 1")
            << QByteArray("echo 'execution error: User canceled. (-128)' >&2\nexit 1")
            << QStringList{};
        QTest::newRow("prints nothing") << QByteArray("exit 0") << QStringList{};
        QTest::newRow("not an alias") << QByteArray("echo 'soep.jpg'") << QStringList{};
    }

    void answer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        installOsascript(body);
        const QString workingDir = QDir::currentPath();

        QStringList paths;
        QString failure;
        choose(&paths, &failure);
        QCOMPARE(failure, QString());
        QCOMPARE(paths, expected);
        // The extra parentheses are needed: without them the macro would take the commas inside
        // the braces as separators of its own arguments.
        QCOMPARE(
            recordedArguments(),
            (QStringList{"-e", "choose file of type {\"\", \"jpg\", \"png\"} with prompt \"\""}));
        QCOMPARE(QDir::currentPath(), workingDir);
    }

    // Installs nothing, so the lookup fails. That must be reported as a Failure naming the
    // program, unlike a cancel.
    void missingOsascript()
    {
        QStringList paths;
        QString failure;
        choose(&paths, &failure);
        QCOMPARE(failure, QStringLiteral("Couldn't find the executable osascript in the path."));
        QCOMPARE(paths, QStringList());
    }
};

QTEST_MAIN(TestFileOpenDialogMac)
#include "tst_fileopendialogmac.moc"
