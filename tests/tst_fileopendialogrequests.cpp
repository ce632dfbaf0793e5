// What the Windows and macOS file-open dialogs are given and how their answers
// are read; these parts build and run on every system.
#include "platform/dialog/FileOpenDialogMacScript.h"
#include "platform/dialog/FileOpenDialogWindowsRequest.h"
#include "platform/dialog/MacAliasPath.h"

#include <QTest>

namespace {

// The size is passed in because the text holds NULs, and fromUtf8() without one would stop at the
// first. It counts bytes, not characters: ü takes two.
QString withNuls(const char *text, int size)
{
    return QString::fromUtf8(text, size);
}

} // namespace

// Covers the parts that need no dialog: building the Windows request, reading the Windows answer
// buffer, building the AppleScript line and turning its alias answers into paths. Each is a plain
// function from input to output, so the tests are tables of values without processes or shared
// state, and rows can be added in any order.
class TestFileOpenDialogRequests : public QObject
{
    Q_OBJECT

private slots:
    void windowsRequest_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<quint32>("flags");

        // OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR
        const quint32 single = 0x00080000 | 0x00001000 | 0x00000004 | 0x00000008;
        // The same patterns are joined in two ways: by commas in the label the user reads, by
        // semicolons in the pattern Windows matches with.
        QTest::newRow("jpg, png") << QStringList{"jpg", "png"} << false << "Files (*.jpg,*.png)"
                                  << "*.jpg;*.png" << single;
        QTest::newRow("jpg") << QStringList{"jpg"} << false << "Files (*.jpg)"
                             << "*.jpg" << single;
        // Choosing several adds exactly one flag; the other four stay as they are.
        QTest::newRow("three, several chosen")
            << QStringList{"jpg", "png", "gif"} << true << "Files (*.jpg,*.png,*.gif)"
            << "*.jpg;*.png;*.gif" << (single | 0x00000200u); // OFN_ALLOWMULTISELECT
    }

    void windowsRequest()
    {
        QFETCH(QStringList, extensions);
        QFETCH(bool, multiple);
        QFETCH(QString, label);
        QFETCH(QString, pattern);
        QFETCH(quint32, flags);

        const auto request =
            FileOpenDialogWindowsRequest::from(FileOpenRequest{extensions, multiple, "", ""});
        QCOMPARE(request.filterLabel, label);
        QCOMPARE(request.filterPattern, pattern);
        // A separate character because a "\0" literal would be taken as an empty string and add
        // nothing to the expected buffer.
        const QChar nul(u'\0');
        // Windows reads the filter as pairs of strings, each ended by a NUL, with one more NUL to
        // close the list. For jpg that is "Files (*.jpg)", NUL, "*.jpg", NUL, NUL.
        QCOMPARE(request.filterBuffer, label + nul + pattern + nul + nul);
        QCOMPARE(request.flags, flags);
        QCOMPARE(request.title, QString());
        QCOMPARE(request.initialDir, QString());
    }

    // Without extensions the filter buffer is empty, with no label and no closing NULs. The folder
    // must come out with backslashes on every system this test runs on, not only on Windows.
    void windowsRequestTitleFolderNoFilter()
    {
        const auto request = FileOpenDialogWindowsRequest::from(
            FileOpenRequest{{}, false, "Kies", "C:/Users/ann/Pictures"});
        QCOMPARE(request.filterBuffer, QString());
        QCOMPARE(request.title, QStringLiteral("Kies"));
        QCOMPARE(request.initialDir, QStringLiteral("C:\\Users\\ann\\Pictures"));
    }

    void windowsAnswer_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QStringList>("paths");

// A macro and not a function, because sizeof has to see the literal itself; a pointer would give
// the pointer's size. The count includes the NUL the compiler adds at the end. In new rows, keep a
// digit from 0 to 7 from following \0 directly: it would be read as part of the same octal escape.
#define BUFFER(text) withNuls(text, int(sizeof(text)))
        // With one file the buffer starts with its full path. Two NULs in a row end the answer, so
        // the old text behind them must be ignored.
        QTest::newRow("one file") << BUFFER("C:\\Users\\ann\\soep ü.jpg\0\0stale\0")
                                  << QStringList{"C:\\Users\\ann\\soep ü.jpg"};
        // With several files the first string is the folder and the others are bare names, to be
        // joined to it.
        QTest::newRow("several in a folder")
            << BUFFER("C:\\Users\\ann\0a.jpg\0b c.png\0\0")
            << QStringList{"C:\\Users\\ann\\a.jpg", "C:\\Users\\ann\\b c.png"};
        QTest::newRow("several in a drive's root")
            << BUFFER("D:\\\0a.jpg\0b.png\0\0") << QStringList{"D:\\a.jpg", "D:\\b.png"};
        // A NUL right at the start means nothing was chosen, which gives an empty list and not a
        // list with an empty path.
        QTest::newRow("untouched buffer") << BUFFER("\0\0\0") << QStringList{};
#undef BUFFER
    }

    void windowsAnswer()
    {
        QFETCH(QString, buffer);
        QFETCH(QStringList, paths);
        QCOMPARE(FileOpenDialogWindowsRequest::answerPaths(buffer), paths);
    }

    void osascriptArguments_data()
    {
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("startFolder");
        QTest::addColumn<QString>("script");

        QTest::newRow("jpg, png")
            << QStringList{"jpg", "png"} << false << ""
            << ""
            << "choose file of type {\"\", \"jpg\", \"png\"} with prompt \"\"";
        QTest::newRow("jpg") << QStringList{"jpg"} << false << ""
                             << ""
                             << "choose file of type {\"\", \"jpg\"} with prompt \"\"";
        // Quotes and backslashes in the title get a backslash in front, or they would end or
        // change the AppleScript string. The row also fixes the order of the parts: prompt,
        // folder, multiple selection.
        QTest::newRow("quoted title, folder, several")
            << QStringList{"png"} << true << "Kies \"een\" \\ foto"
            << "/Users/ann"
            << "choose file of type {\"\", \"png\"} with prompt \"Kies \\\"een\\\" \\\\ foto\""
               " default location (POSIX file \"/Users/ann\") with multiple selections allowed";
        // With no extensions the whole "of type" part is left out, so any file can be chosen.
        QTest::newRow("no extensions") << QStringList{} << false << ""
                                       << ""
                                       << "choose file with prompt \"\"";
    }

    void osascriptArguments()
    {
        QFETCH(QStringList, extensions);
        QFETCH(bool, multiple);
        QFETCH(QString, title);
        QFETCH(QString, startFolder);
        QFETCH(QString, script);
        const FileOpenRequest request{extensions, multiple, title, startFolder};
        // The script is one argument after -e, however many spaces and quotes it holds, since no
        // shell splits it.
        QCOMPARE(FileOpenDialogMacScript::arguments(request), (QStringList{"-e", script}));
    }

    // An empty `posix` means the text is no usable alias. The boot volume is always "Macintosh HD"
    // here, passed in by the test, so the rows do not depend on the machine.
    void aliasToPosix_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("posix");

        QTest::newRow("boot volume") << "alias Macintosh HD:Users:ann:Pictures:soep.jpg"
                                     << "/Users/ann/Pictures/soep.jpg";
        // Volumes other than the boot volume are found under /Volumes, so their name stays in the
        // path.
        QTest::newRow("other volume") << "alias Foto's:2024:soep.jpg"
                                      << "/Volumes/Foto's/2024/soep.jpg";
        QTest::newRow("spaces") << "alias Macintosh HD:Users:ann:Mijn foto's:erwten soep.jpg"
                                << "/Users/ann/Mijn foto's/erwten soep.jpg";
        // In an alias the colon separates names and a slash is an ordinary character; in a POSIX
        // path it is the other way round. The two are swapped, so "menu 1/2" becomes "menu 1:2"
        // and does not turn into an extra folder.
        QTest::newRow("slash in names") << "alias Back/up:menu 1/2:soep.jpg"
                                        << "/Volumes/Back:up/menu 1:2/soep.jpg";
        QTest::newRow("non-ASCII") << "alias Macintosh HD:Users:anneliës:crème brûlée.png"
                                   << "/Users/anneliës/crème brûlée.png";
        // A folder's alias ends with a colon, which must not leave a slash at the end of the path.
        QTest::newRow("folder") << "alias Macintosh HD:Users:ann:Pictures:"
                                << "/Users/ann/Pictures";
        // Nothing is left once the volume name and its colon are gone, and the result must then be
        // "/", since an empty string would mean no path.
        QTest::newRow("boot volume itself") << "alias Macintosh HD:"
                                            << "/";
        QTest::newRow("other volume itself") << "alias Data:"
                                             << "/Volumes/Data";
        // Volume names are compared whole: "Macintosh" is not "Macintosh HD", so this is another
        // volume.
        QTest::newRow("volume named like boot volume's prefix") << "alias Macintosh:a.jpg"
                                                                << "/Volumes/Macintosh/a.jpg";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("alias without path") << "alias "
                                            << "";
        QTest::newRow("without alias") << "Macintosh HD:Users:ann:soep.jpg"
                                       << "";
        QTest::newRow("a file, not an alias") << "file Macintosh HD:Users:ann:soep.jpg"
                                              << "";
        QTest::newRow("error text") << "execution error: User canceled. (-128)"
                                    << "";
        // A colon at the start makes the path relative to some folder that is not known here, so
        // it is refused.
        QTest::newRow("relative") << "alias :Users:ann"
                                  << "";
        // Two colons in a row mean a step up to the parent folder. The alias is refused, not read
        // as a path with an empty name in it.
        QTest::newRow("parent step") << "alias Macintosh HD:Users::soep.jpg"
                                     << "";
    }

    void aliasToPosix()
    {
        QFETCH(QString, alias);
        QFETCH(QString, posix);
        QCOMPARE(MacAliasPath::toPosix(alias, QStringLiteral("Macintosh HD")), posix);
    }

    void macAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("paths");

        QTest::newRow("one") << "alias Macintosh HD:Users:ann:soep.jpg" << false
                             << QStringList{"/Users/ann/soep.jpg"};
        // With one file asked for, the answer is not split, since ", alias " may be part of a
        // name. The same text with `multiple` true would be cut in two.
        QTest::newRow("one whose name holds the list separator")
            << "alias Macintosh HD:a, alias b.jpg" << false << QStringList{"/a, alias b.jpg"};
        QTest::newRow("several") << "alias Macintosh HD:a.jpg, alias Data:b c.png" << true
                                 << QStringList{"/a.jpg", "/Volumes/Data/b c.png"};
        QTest::newRow("nothing") << "" << false << QStringList{};
        // Text that is no alias gives an empty list, not a list holding an empty path.
        QTest::newRow("garbled") << "Macintosh HD:a.jpg" << true << QStringList{};
    }

    void macAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, multiple);
        QFETCH(QStringList, paths);
        QCOMPARE(
            FileOpenDialogMacScript::answerPaths(answer, QStringLiteral("Macintosh HD"), multiple),
            paths);
    }
};

// No application object is made, since nothing tested here needs an event loop. A test that starts
// a process or waits for an answer would need one of the other QTest main macros.
QTEST_APPLESS_MAIN(TestFileOpenDialogRequests)
#include "tst_fileopendialogrequests.moc"
