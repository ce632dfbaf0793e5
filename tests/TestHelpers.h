#pragma once

#include "platform/files/Folder.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

// Small helpers shared by the tests.

// Makes a directory the working directory for as long as it lives.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString &path) : m_saved(QDir::currentPath())
    {
        QDir::setCurrent(path);
        WorkingFolder::remember();
    }
    ~WorkingDirectory()
    {
        QDir::setCurrent(m_saved);
        WorkingFolder::remember();
    }

private:
    QString m_saved;
};

// The warnings written while it lives, one entry per line.
class WarningRecorder
{
public:
    WarningRecorder() { s_previous = qInstallMessageHandler(record); }
    ~WarningRecorder()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    static const QStringList &lines() { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg)
            s_lines += text.split(u'\n');
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};
