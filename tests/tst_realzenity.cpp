// The real zenity on an X server, answered with the keyboard through
// xdotool: its file chooser lists a phone's IMG_1.JPG under the program's
// filter, and leaves out what the filter does not take.
#include "platform/dialog/FileOpenDialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class RealZenityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_xdotool;

    // Runs xdotool; whether it succeeded.
    bool xdotool(const QStringList &arguments) const
    {
        QProcess process;
        process.start(m_xdotool, arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        const QString zenity = QStandardPaths::findExecutable(QStringLiteral("zenity"));
        QVERIFY2(!zenity.isEmpty(), "zenity is missing (apt-get install zenity)");
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        QVERIFY2(!m_xdotool.isEmpty(), "xdotool is missing (apt-get install xdotool)");
        QVERIFY(m_dir.isValid());
        // zenity alone on PATH, so that a qarma or kdialog of this machine is not taken.
        QDir dir(m_dir.path());
        QVERIFY(dir.mkdir(QStringLiteral("bin")) && dir.mkdir(QStringLiteral("pics")));
        QVERIFY(QFile::link(zenity, dir.filePath(QStringLiteral("bin/zenity"))));
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
        // Sorted ahead of the picture: it would be the row chosen if the filter let it through.
        for (const char *name : {"0-notes.txt", "IMG_1.JPG"}) {
            QFile file(dir.filePath(QStringLiteral("pics/") + QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void listsUpperCaseExtension()
    {
        const QString pics = m_dir.filePath(QStringLiteral("pics"));
        FileOpenRequest request;
        request.extensions = {QStringLiteral("jpg"), QStringLiteral("png")};
        request.startFolder = pics;
        const std::unique_ptr<FileOpenDialog> dialog = createFileOpenDialog();
        const QFuture<QStringList> answer = dialog->open(request);

        // The chooser selects the first row it lists; Return opens it. Until
        // the folder is read there is none, so Return is pressed until the
        // dialog answers.
        QVERIFY(xdotool(
            {"search", "--sync", "--onlyvisible", "--class", "zenity", "windowfocus", "--sync"}));
        const QDeadlineTimer deadline(20000);
        while (!answer.isFinished() && !deadline.hasExpired()) {
            xdotool({"key", "Return"});
            QTest::qWaitFor([&] { return answer.isFinished(); }, 500);
        }
        if (!answer.isFinished())
            xdotool({"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(answer.isFinished(), 20000);
        QCOMPARE(answer.result(), QStringList{QDir(pics).filePath(QStringLiteral("IMG_1.JPG"))});
    }
};

QTEST_GUILESS_MAIN(RealZenityTest)
#include "tst_realzenity.moc"
