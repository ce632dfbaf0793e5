// Reading the X11 clipboard over the program's own connection: a test's own
// clipboard owner hands data over at once, in INCR parts, slowly, more than
// is taken, or not at all; and a paste on a slot, whose transfer goes on
// while the window keeps answering.
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "X11ClipboardOwner.h"
#include "platform/clipboard/X11ClipboardData.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

using namespace CardTestSupport;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// Bytes that do not repeat, so that a part lost or sent twice shows.
QByteArray counting(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &byte : bytes)
        byte = char((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// A PNG of noise: large for its size in pixels.
QByteArray noisePng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (seed = seed * 1664525u + 1013904223u) | 0xff000000u;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}

} // namespace

class ClipboardTransferTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fetch_data();
    void fetch();
    void textTargets();
    void pasteOnSlot_data();
    void pasteOnSlot();
};

void ClipboardTransferTest::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server");
}

void ClipboardTransferTest::fetch_data()
{
    QTest::addColumn<OwnerScript>("script");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<bool>("whole");      // the bytes came, all of them
    QTest::addColumn<qint64>("tooLarge"); // > 0: refused as at least this many bytes
    QTest::addColumn<QString>("reason");  // the start of the shortfall's reason
    QTest::addColumn<int>("parts");       // the parts the owner sent, -1: any

    const QByteArray small = counting(100 * 1024);
    const QByteArray large = counting(3 * megabyte + 5);
    auto script = [](const QByteArray &bytes, int partBytes) {
        OwnerScript script;
        script.data.insert("image/png", bytes);
        script.partBytes = partBytes;
        return script;
    };

    QTest::newRow("whole at once") << script(small, 0) << 256 * megabyte << true << 0ll << "" << 0;
    QTest::newRow("in parts") << script(large, 64 * 1024) << 256 * megabyte << true << 0ll << ""
                              << 49;
    // Slower in all than any answer may take, each part in time: taken.
    OwnerScript slow = script(small, 10 * 1024);
    slow.partDelayMs = 250;
    QTest::newRow("slow parts") << slow << 256 * megabyte << true << 0ll << "" << 10;
    // An owner that has listed its formats may take longer over the data.
    OwnerScript slowStart = script(small, 0);
    slowStart.dataDelayMs = 600;
    QTest::newRow("slow to start") << slowStart << 256 * megabyte << true << 0ll << "" << 0;
    // Decided from the announcement: no part is asked for.
    OwnerScript announced = script(small, 10 * 1024);
    announced.announced = 300 * megabyte;
    QTest::newRow("announced beyond the bound")
        << announced << 256 * megabyte << false << 300 * megabyte << "" << 0;
    // The announcement is a lower bound only: the parts are counted too.
    OwnerScript more = script(counting(2 * megabyte), 64 * 1024);
    more.announced = 100 * 1024;
    // Its read of the 17th part asks for an 18th, which may come or not.
    QTest::newRow("more than announced, beyond the bound")
        << more << megabyte << false << megabyte + 64 * 1024 << "" << -1;
    QTest::newRow("at once, beyond the bound")
        << script(small, 0) << 50 * 1024ll << false << qint64(small.size()) << "" << 0;
    OwnerScript stalls = script(large, 64 * 1024);
    stalls.stallAfterParts = 4;
    QTest::newRow("stops halfway")
        << stalls << 256 * megabyte << false << 0ll
        << "the program that holds the clipboard stopped handing over image/png after 262144 "
           "bytes (nothing came for 1.8 s)"
        << 4;
}

void ClipboardTransferTest::fetch()
{
    QFETCH(OwnerScript, script);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, whole);
    QFETCH(qint64, tooLarge);
    QFETCH(QString, reason);
    QFETCH(int, parts);

    X11ClipboardOwner owner(script);
    QVERIFY(owner.takeSelections());
    const X11ClipboardData data(maxBytes, 300);
    QCOMPARE(data.formats(), QStringList{QStringLiteral("image/png")});
    const QByteArray bytes = data.data(QStringLiteral("image/png"));
    const ClipboardData::Shortfall shortfall = data.shortfall(QStringLiteral("image/png"));
    QCOMPARE(bytes == script.data.value("image/png"), whole);
    QCOMPARE(bytes.isEmpty(), !whole);
    QCOMPARE(shortfall.tooLarge, tooLarge > 0);
    QCOMPARE(shortfall.atLeast, tooLarge);
    QCOMPARE(shortfall.reason, reason);
    if (parts >= 0)
        QCOMPARE(owner.partsSent(), parts);
    // One question for the formats, one for the bytes.
    QCOMPARE(owner.takeRequests(), (QStringList{"TARGETS", "image/png"}));
}

void ClipboardTransferTest::textTargets()
{
    OwnerScript script;
    script.data = {{"UTF8_STRING", "Soep"}, {"STRING", "S?ep"}, {"text/uri-list", "file:///a.png"}};
    X11ClipboardOwner owner(script);
    QVERIFY(owner.takeSelections());
    const X11ClipboardData data(megabyte, 300);
    QStringList formats = data.formats();
    formats.sort();
    QCOMPARE(formats, (QStringList{"text/plain", "text/uri-list"}));
    QCOMPARE(data.data(QStringLiteral("text/plain")), QByteArray("Soep"));
    QCOMPARE(data.urls(), QList<QUrl>{QUrl(QStringLiteral("file:///a.png"))});

    // An owner that never answers: no formats, and why.
    X11ClipboardOwner hung(OwnerScript{{}, false});
    QVERIFY(hung.takeSelections());
    const X11ClipboardData none(megabyte, 300);
    QCOMPARE(none.formats(), QStringList());
    QCOMPARE(none.shortfall({}).reason,
             QStringLiteral("the clipboard holds nothing, or the program that holds it does not "
                            "answer"));
}

void ClipboardTransferTest::pasteOnSlot_data()
{
    QTest::addColumn<qint64>("announced"); // -1: the picture's own size
    QTest::addColumn<bool>("chooseMeanwhile");
    QTest::addColumn<QString>("line"); // "" when the picture is shown

    QTest::newRow("in parts, held back halfway") << -1ll << false << "";
    QTest::newRow("announced beyond the bound")
        << 300 * megabyte << false
        << "menu C: nothing pasted: the clipboard's picture (image/png) is at least 300 MB, more "
           "than the 256 MB a pasted picture may be";
    QTest::newRow("another picture chosen meanwhile")
        << -1ll << true
        << "menu C: nothing pasted: the slot was given another picture while the clipboard's "
           "came";
}

void ClipboardTransferTest::pasteOnSlot()
{
    QFETCH(qint64, announced);
    QFETCH(bool, chooseMeanwhile);
    QFETCH(QString, line);

    const QTemporaryDir folder;
    const std::unique_ptr<MainWindow> window = showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    SlotPictureView *slot = state->row("C")->imageArea();

    OwnerScript script;
    const QByteArray served = noisePng(1000, 700);
    script.data.insert("image/png", served);
    script.partBytes = 64 * 1024;
    script.announced = announced;
    script.holdBeforePart = 2;
    X11ClipboardOwner owner(script);
    QVERIFY(owner.takeSelections());
    const WarningRecorder warnings;

    slot->setFocus();
    QTest::keyClick(slot, Qt::Key_V, Qt::ControlModifier);
    if (announced < 0) {
        // The key press has come back while the owner holds its third part:
        // the window does not wait for the transfer.
        QTRY_VERIFY(owner.isHolding());
        QVERIFY(slot->source().placeholder);
        const QString chosen = folder.filePath(QStringLiteral("rood.png"));
        if (chooseMeanwhile) {
            QImage red(40, 30, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(chosen));
            state->setChosenImage("C", chosen);
        }
        owner.letGo();
        if (chooseMeanwhile) {
            QTRY_COMPARE(warnings.lines(), QStringList{line});
            QVERIFY(cardSettled());
            QCOMPARE(state->imagePathC, chosen);
            return;
        }
        QTRY_VERIFY(!state->imagePathC.isEmpty());
        QTRY_VERIFY(!slot->isLoading() && !slot->picture().isNull());
        // Every part arrived, in order: the kept file is the owner's picture.
        QFile kept(state->imagePathC);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), served);
        QCOMPARE(warnings.lines(), QStringList());
        return;
    }
    QTRY_COMPARE(warnings.lines(), QStringList{line});
    QVERIFY(cardSettled());
    QCOMPARE(owner.partsSent(), 0);
    QVERIFY(slot->source().placeholder);
}

QTEST_MAIN(ClipboardTransferTest)
#include "tst_clipboardtransfer.moc"
