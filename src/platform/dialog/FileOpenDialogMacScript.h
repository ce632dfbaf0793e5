#pragma once

#include "platform/dialog/FileOpenDialog.h"

// The osascript command line of the choose-file panel and the reading of its
// answer; kept apart from the backend so it builds and is tested everywhere.
class FileOpenDialogMacScript
{
public:
    // {"-e", "choose file of type {\"\", \"jpg\", \"png\"} with prompt \"\""}
    static QStringList arguments(const FileOpenRequest &request);

    // The POSIX paths in osascript's answer text (an alias, or with several
    // chosen a list of aliases separated by ", ").
    static QStringList answerPaths(const QString &answer, const QString &bootVolume,
                                   bool allowMultiple);
};
