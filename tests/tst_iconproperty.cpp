/*
 * Checks how pictures become the 32-bit numbers of a window's _NET_WM_ICON property and whether
 * they arrive on the X server. One test feeds lists of images to content() and compares the result
 * with numbers written out by hand. The other creates a real window, calls prepare() and then
 * set(), and reads the property back through xcb to compare it with what was set. On a platform
 * other than xcb it expects set() to refuse, and skips the rest.
 */
#include "platform/window/X11IconProperty.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>
#include <cstdlib>
#include <xcb/xcb.h>

Q_DECLARE_METATYPE(QList<QImage>)

namespace {

// The colour goes in as a raw premultiplied pixel, so no channel may exceed the alpha: 0x40102030
// has alpha 0x40 and channels up to 0x30.
QImage filled(int width, int height, QRgb premultiplied)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(premultiplied);
    return image;
}

// Reads a window's _NET_WM_ICON back from the X server.
QList<quint32> iconPropertyOf(QWindow &window)
{
    auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The 1 asks only for an atom that exists already; 12 is the length of the name, sent without
    // a closing zero.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, 12, "_NET_WM_ICON"), nullptr);
    if (!atom)
        return {};
    // The length counts 32-bit units, so 1 << 24 leaves ample room for the 65796 values of the
    // real window: 16 * 16 + 2 and 256 * 256 + 2.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(x,
                               xcb_get_property(x, 0, xcb_window_t(window.winId()), atom->atom,
                                                XCB_ATOM_CARDINAL, 0, 1u << 24),
                               nullptr);
    std::free(atom);
    QList<quint32> values;
    // A property that was never set comes back with format 0 and gives an empty list.
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The length is in bytes, four to a value.
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace

class IconPropertyTest : public QObject
{
    Q_OBJECT

private slots:
    void content_data();
    void content();
    void setOnARealWindow();
};

void IconPropertyTest::content_data()
{
    QTest::addColumn<QList<QImage>>("pictures");
    QTest::addColumn<QList<quint32>>("expected");

    QTest::newRow("nothing") << QList<QImage>() << QList<quint32>();
    QTest::newRow("only a null picture") << QList<QImage>{QImage()} << QList<quint32>();
    // Width before height, rows top to bottom, and a null picture left out.
    QImage rows = filled(3, 2, 0xff000000);
    rows.setPixel(2, 0, 0xff0000ff);
    rows.setPixel(0, 1, 0xff00ff00);
    QTest::newRow("rows in order, null skipped")
        << QList<QImage>{QImage(), rows}
        << QList<quint32>{3,          2,          0xff000000, 0xff000000,
                          0xff0000ff, 0xff00ff00, 0xff000000, 0xff000000};
    // Half-transparent red, premultiplied in the pixmap's format, is full
    // red at half alpha in the property's.
    QTest::newRow("unpremultiplied")
        << QList<QImage>{filled(1, 1, 0x80800000)} << QList<quint32>{1, 1, 0x80ff0000};
    QTest::newRow("two sizes, one after the other")
        << QList<QImage>{filled(1, 1, 0xff112233), filled(2, 1, 0x00000000)}
        << QList<quint32>{1, 1, 0xff112233, 2, 1, 0, 0};
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({0xff445566});
    indexed.fill(0);
    QTest::newRow("other formats converted")
        << QList<QImage>{indexed} << QList<quint32>{1, 1, 0xff445566};
}

void IconPropertyTest::content()
{
    QFETCH(QList<QImage>, pictures);
    QFETCH(QList<quint32>, expected);
    QCOMPARE(X11IconProperty::content(pictures), expected);
}

void IconPropertyTest::setOnARealWindow()
{
    QWindow window;
    window.create();
    const QList<quint32> content =
        X11IconProperty::content({filled(16, 16, 0xff204080), filled(256, 256, 0x40102030)});
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QVERIFY(!X11IconProperty::set(&window, content));
        QSKIP("not on X11: Qt sets the icons");
    }
    X11IconProperty::prepare();
    QVERIFY(!X11IconProperty::set(&window, {}));
    QVERIFY(!X11IconProperty::set(nullptr, content));
    QVERIFY(X11IconProperty::set(&window, content));
    QCOMPARE(iconPropertyOf(window), content);
}

QTEST_MAIN(IconPropertyTest)
#include "tst_iconproperty.moc"
