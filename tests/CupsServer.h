/*
 * Runs a private cupsd as a child process, sends CUPS client commands to it and reads back the
 * documents it received. start() writes the configuration, launches the scheduler, waits until it
 * answers on its socket and only then adds the queue, since lpadmin needs a scheduler that
 * responds. Configuration, spool, logs and socket all lie under m_dir, so the helpers build their
 * paths from it.
 */
#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A CUPS server of the test's own, from Debian's cups-daemon: its own
// configuration, spool and Unix socket in a temporary folder, one queue
// ("menukaart-test") that keeps each document it completes in the spool, and
// stopped when it goes. Point libcups at it with CUPS_SERVER=socket().
class CupsServer
{
public:
    static constexpr const char *queue = "menukaart-test";

    ~CupsServer() { stop(); }

    // Starts it; on failure says why in *why.
    bool start(QString *why)
    {
        // Looks in the sbin folders by name, as these are often not in an ordinary user's PATH.
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty()) {
            *why = QStringLiteral("no cupsd (apt-get install cups-daemon cups-client)");
            return false;
        }
        if (!m_dir.isValid() || !writeConfiguration()) {
            *why = QStringLiteral("cannot write its configuration in %1").arg(m_dir.path());
            return false;
        }
        m_cupsd.setProgram(cupsd);
        // -f keeps cupsd in the foreground, so the process held by m_cupsd is the server itself
        // and stop() can end it.
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), path("conf/cupsd.conf"),
                              QStringLiteral("-s"), path("conf/cups-files.conf")});
        m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cupsd.start();
        // waitForStarted() only tells that the process was launched. The socket opens later, so
        // lpstat is tried repeatedly for up to 15 s.
        if (!m_cupsd.waitForStarted(5000) || !QTest::qWaitFor([&] { return answers(); }, 15000)) {
            *why = QStringLiteral("cupsd did not start: %1").arg(QString::fromLocal8Bit(readLog()));
            return false;
        }
        // After -p, -E enables the queue and lets it accept jobs; before it, the same option would
        // ask for encryption. The printed output goes to /dev/null, while the documents are read
        // from the spool.
        if (run("lpadmin", {"-p", queue, "-v", "file:///dev/null", "-E"}) != 0 ||
            run("lpadmin", {"-d", queue}) != 0) {
            *why =
                QStringLiteral("cannot add the queue: %1").arg(QString::fromLocal8Bit(readLog()));
            return false;
        }
        return true;
    }

    // Asks politely first and kills only after 10 s. Calling it again, as the destructor does
    // after an explicit stop, does nothing.
    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    bool isRunning() const { return m_cupsd.state() == QProcess::Running; }

    QString socket() const { return path("cups.sock"); }

    // Whether the scheduler answers on its socket.
    bool answers() const
    {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"),
                     {QStringLiteral("-h"), socket(), QStringLiteral("-r")});
        return lpstat.waitForFinished(15000) &&
               lpstat.readAllStandardOutput().startsWith("scheduler is running");
    }

    // Runs a CUPS client program (lpadmin, cupsreject, ...) against it.
    int run(const char *program, QStringList arguments) const
    {
        // Prepended in reverse, so the arguments -d and a queue name become -h, socket, -d, queue
        // name.
        arguments.prepend(socket());
        arguments.prepend(QStringLiteral("-h"));
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QString::fromLatin1(program), arguments);
        // -1 covers a program that could not start, ran too long or crashed, so 0 means a normal,
        // successful exit.
        if (!client.waitForFinished(15000))
            return -1;
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    }

    // The documents of the jobs it has taken, as they were sent.
    QList<QByteArray> documents() const
    {
        QList<QByteArray> all;
        const QDir spool(path("spool"));
        // In a CUPS spool the d files hold documents and the c files job control data. The job
        // number in the name is padded with zeros, so sorting by name gives job order.
        for (const QString &name :
             spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name)) {
            QFile file(spool.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all << file.readAll();
        }
        return all;
    }

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    bool writeConfiguration()
    {
        QDir root(m_dir.path());
        for (const char *folder : {"conf", "spool/temp", "cache", "state", "log"}) {
            if (!root.mkpath(QString::fromLatin1(folder)))
                return false;
        }
        // PreserveJobFiles keeps the documents for documents() after their jobs end. The open
        // policy lets lpadmin add a queue without a login, and the Unix socket is the only address
        // listened on.
        const QString cupsd = QStringLiteral("Listen %1\n"
                                             "Browsing Off\n"
                                             "LogLevel warn\n"
                                             "PreserveJobFiles Yes\n"
                                             "<Location />\nOrder Allow,Deny\nAllow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n<Limit All>\nOrder Allow,Deny\n"
                                             "Allow all\n</Limit>\n</Policy>\n")
                                  .arg(socket());
        // One arg() call replaces every %1, so all these folders land under the temporary one.
        const QString files = QStringLiteral("FileDevice Yes\n"
                                             "ServerRoot %1/conf\n"
                                             "StateDir %1/state\n"
                                             "CacheDir %1/cache\n"
                                             "RequestRoot %1/spool\n"
                                             "TempDir %1/spool/temp\n"
                                             "AccessLog %1/log/access_log\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "PageLog %1/log/page_log\n")
                                  .arg(m_dir.path());
        return write("conf/cupsd.conf", cupsd) && write("conf/cups-files.conf", files);
    }
    bool write(const char *name, const QString &text) const
    {
        QFile file(path(name));
        // Compares bytes, not characters: in UTF-8 the two counts can differ.
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }
    QByteArray readLog() const
    {
        QFile log(path("log/error_log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
    }

    // Declared before m_cupsd and so destroyed after it: the folder is removed only once the
    // server has been stopped.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/cups-XXXXXX")};
    QProcess m_cupsd;
};
