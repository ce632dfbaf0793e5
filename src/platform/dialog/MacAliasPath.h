#pragma once

#include <QString>

// Turns an AppleScript alias as osascript prints it
// ("alias Macintosh HD:Users:ann:Pictures:soep.jpg") into a POSIX path
// ("/Users/ann/Pictures/soep.jpg").
class MacAliasPath
{
public:
    // `bootVolume` is the name of the volume mounted at "/"; any other volume
    // lives under "/Volumes". Answers "" for anything that is not an alias.
    static QString toPosix(const QString &alias, const QString &bootVolume);
};
