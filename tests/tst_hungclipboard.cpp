// A paste while another program holds the clipboard and never answers (a
// program that hangs): on a real X server, with a small X client of the
// test's own that takes the clipboard and the primary selection and lets
// every request wait. Each paste asks it once, waits out Qt's clipboard
// timeout once, writes one line and goes on; nothing crashes.
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/MenuTextField.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMutex>
#include <QThread>
#include <poll.h>
#include <xcb/xcb.h>

using namespace CardTestSupport;

namespace {

// Owns CLIPBOARD and PRIMARY on its own connection and thread, and notes
// every request for them without ever answering one.
class HungClipboardOwner : public QThread
{
public:
    bool takeSelections()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        for (const xcb_atom_t selection : {atom("CLIPBOARD"), xcb_atom_t(XCB_ATOM_PRIMARY)}) {
            xcb_set_selection_owner(m_connection, window, selection, XCB_CURRENT_TIME);
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
            const bool owned = owner && owner->owner == window;
            free(owner);
            if (!owned)
                return false;
        }
        start();
        return true;
    }

    ~HungClipboardOwner() override
    {
        requestInterruption();
        wait();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // The targets asked for since the last call, in order.
    QStringList takeRequests()
    {
        const QMutexLocker locker(&m_lock);
        return std::exchange(m_requests, {});
    }

protected:
    void run() override
    {
        pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!isInterruptionRequested()) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                    const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                    const QString target = atomName(request->target);
                    const QMutexLocker locker(&m_lock);
                    m_requests << target;
                }
                free(event);
            }
            poll(&connection, 1, 50);
        }
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return atom;
    }

    QString atomName(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t *reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        const QString name = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply),
                                                         xcb_get_atom_name_name_length(reply))
                                   : QString();
        free(reply);
        return name;
    }

    xcb_connection_t *m_connection = nullptr;
    QMutex m_lock;
    QStringList m_requests;
};

} // namespace

class HungClipboardTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void paste_data();
    void paste();

private:
    std::unique_ptr<MainWindow> m_window;
    MyHomePageState *m_state = nullptr;
    HungClipboardOwner m_owner;
};

void HungClipboardTest::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server");
    m_window = showWindow({800, 950});
    QVERIFY(m_window);
    m_state = m_window->homePage()->state();
    QVERIFY(m_owner.takeSelections());
    // Qt learns of the new owner from the X server.
    QGuiApplication::sync();
}

void HungClipboardTest::paste_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line"); // the one diagnostic line, "" for none

    const QString hung = QStringLiteral("nothing pasted: the clipboard holds nothing, or the "
                                        "program that holds it does not answer");
    QTest::newRow("Ctrl+V in a text field") << "field"
                                            << "Tekst voor menu B: " + hung;
    QTest::newRow("middle-click in a text field") << "middle"
                                                  << "Tekst voor menu B: " + hung;
    // Qt asks whether there is text to paste; the menu's Paste stays off.
    QTest::newRow("the text field's context menu") << "menu"
                                                   << "";
    QTest::newRow("Ctrl+V on a slot's picture") << "slot"
                                                << "menu C: " + hung;
}

void HungClipboardTest::paste()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    MenuTextField *field = m_state->row("B")->textField();
    field->setPlainText(QStringLiteral("Soep"));
    m_owner.takeRequests();
    const WarningRecorder warnings;

    if (how == "field") {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "middle") {
        QTest::mouseClick(field->viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
    } else if (how == "menu") {
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QVERIFY(!paste->isEnabled());
    } else {
        SlotPictureView *slot = m_state->row("C")->imageArea();
        slot->setFocus();
        QTest::keyClick(slot, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(slot->source().placeholder);
    }
    QTest::qWait(100);
    // One question, the formats, left unanswered.
    QCOMPARE(m_owner.takeRequests(), QStringList{QStringLiteral("TARGETS")});
    QCOMPARE(field->toPlainText(), QStringLiteral("Soep"));
    if (line.isEmpty()) {
        QCOMPARE(warnings.lines(), QStringList());
    } else {
        QCOMPARE(warnings.lines().size(), 1);
        QCOMPARE(warnings.lines().first(), line);
    }
}

QTEST_MAIN(HungClipboardTest)
#include "tst_hungclipboard.moc"
