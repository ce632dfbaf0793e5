#include "CardTestSupport.h"
#include "card/CardScrollArea.h"
#include "card/MenuTextField.h"
#include "ui/ActionButton.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace CardTestSupport;

class CardPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shellAndPage();
    void geometry_data();
    void geometry();
    void shortWindowScrolls_data();
    void shortWindowScrolls();
    void renderedCard_data();
    void renderedCard();
    void textFields();
    void textSurvivesPictureChanges();
    void onlyTheImageAreaStartsAChoice();

private:
    QTemporaryDir m_noPrograms;
};

void CardPageTest::initTestCase()
{
    // Clicks on image areas must not open real dialogs here.
    QVERIFY(m_noPrograms.isValid());
    qputenv("PATH", QFile::encodeName(m_noPrograms.path()));
}

void CardPageTest::shellAndPage()
{
    auto window = showWindow({800, 950});
    QVERIFY(window);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Dorsel menukaart"));
    QVERIFY(QApplication::applicationDisplayName() != QStringLiteral("Dorsel menukaart") ||
            window->windowTitle().isEmpty());
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0xFF9800));

    MyHomePageState *state = window->homePage()->state();
    QCOMPARE(window->homePage()->title, QStringLiteral("Veltra - menukaarten generator"));
    QCOMPARE(state->titleBar()->title(), window->homePage()->title);
    QCOMPARE(state->titleBar()->geometry(), QRect(0, 0, 800, 56));
    QCOMPARE(QRect(state->cardArea()->mapTo(window->homePage(), QPoint()),
                   state->cardArea()->size()),
             QRect(0, 56, 800, 894));

    // The print button floats over the card but belongs to the page.
    ActionButton *button = state->printButton();
    QCOMPARE(button->toolTip(), QStringLiteral("Maak screenshot"));
    QVERIFY(!state->cardArea()->isAncestorOf(button));
    const int shadow = (button->width() - Theme::actionButtonSize) / 2;
    QCOMPARE(button->geometry().right() + 1 - shadow, 800 - 16);
    QCOMPARE(button->geometry().bottom() + 1 - shadow, 950 - 16);
    QVERIFY(button->isVisible());

    // At start every slot shows the placeholder and an empty text with its hint.
    for (const QString &letter : letters) {
        SlotRow *row = state->row(letter);
        QCOMPARE(row->imageArea()->source().path, QStringLiteral(":/template/image_chooser.png"));
        QVERIFY(!row->imageArea()->picture().isNull());
        QVERIFY(row->textField()->toPlainText().isEmpty());
        QCOMPARE(row->textField()->placeholderText(), "Tekst voor menu " + letter);
        QCOMPARE(row->heading()->text(), "Menu " + letter);
        QCOMPARE(row->imageArea()->cursor().shape(), Qt::PointingHandCursor);
    }
    QVERIFY(state->imagePathA.isEmpty() && state->imagePathD.isEmpty());
    QVERIFY(!state->imageFileA && !state->imageFileD);
    QCOMPARE(state->captureController.region(), state->cardArea());
}

void CardPageTest::geometry_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<int>("top"); // T: where the column starts in the card area

    QTest::newRow("minimum 800x950") << QSize(800, 950) << (894 - 850) / 2;
    QTest::newRow("larger 1000x1200") << QSize(1000, 1200) << (1144 - 850) / 2;
    QTest::newRow("odd height 801x951") << QSize(801, 951) << 22;
    // A window shorter than the minimum (a laptop's screen) keeps the card
    // of the minimum window and scrolls it.
    QTest::newRow("short window 800x800") << QSize(800, 800) << (894 - 850) / 2;
    QTest::newRow("1366x768 screen") << QSize(800, 768) << (894 - 850) / 2;
}

void CardPageTest::geometry()
{
    QFETCH(QSize, windowSize);
    QFETCH(int, top);
    auto window = showWindow(windowSize);
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    CardArea *card = state->cardArea();
    const int width = windowSize.width();
    QCOMPARE(card->size(), QSize(width, qMax(894, windowSize.height() - 56)));
    // A scroll bar only when there is something to scroll.
    QCOMPARE(state->cardScroller()->floatingScrollBar()->isVisible(),
             windowSize.height() < 950);
    QCOMPARE(state->cardScroller()->geometry(), QRect(0, 56, width, windowSize.height() - 56));

    for (int i = 0; i < 4; ++i) {
        SlotRow *row = state->row(letters[i]);
        const int rowTop = top + 210 + 160 * i;
        auto inCard = [card](QWidget *w) {
            return QRect(w->mapTo(card, QPoint(0, 0)), w->size());
        };
        QCOMPARE(inCard(row), QRect(0, rowTop, width, 142));
        QCOMPARE(inCard(row->imageArea()), QRect(80, rowTop, 265, 142));
        QCOMPARE(inCard(row->textBox()), QRect(345, rowTop, 250, 142));
        // The content area: 16 in from the sides, 10 from the top.
        const QRect heading = inCard(row->heading());
        const QRect text = inCard(row->textField());
        QCOMPARE(heading.topLeft(), QPoint(361, rowTop + 10));
        QCOMPARE(text.left(), 361);
        QCOMPARE(text.width(), 218);
        QCOMPARE(text.top(), heading.bottom() + 1);
        QVERIFY2(text.bottom() < rowTop + 132, "the heading and five lines fit the content area");
    }
}

void CardPageTest::shortWindowScrolls_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Page Down on an image area") << "page down";
    QTest::newRow("Page Down in a text field") << "page down in text";
    QTest::newRow("Tab to slot D") << "tab";
    QTest::newRow("wheel over a text field") << "wheel";
}

void CardPageTest::shortWindowScrolls()
{
    QFETCH(QString, how);
    auto window = showWindow({800, 600});
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePageState *state = window->homePage()->state();
    CardScrollArea *scroller = state->cardScroller();
    QWidget *viewport = scroller->viewport();
    QCOMPARE(state->cardArea()->size(), QSize(800, 894));
    QScrollBar *bar = scroller->floatingScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 894 - 544);
    // The bar floats over the card's right edge and belongs to no capture.
    QCOMPARE(bar->geometry().right(), 799);
    QVERIFY(!state->cardArea()->isAncestorOf(bar));

    auto inView = [&](QWidget *w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint()), w->size()));
    };
    SlotRow *rowA = state->row("A");
    SlotRow *rowD = state->row("D");
    QVERIFY(inView(rowA));
    QVERIFY(!inView(rowD));

    rowA->imageArea()->setFocus();
    QTRY_VERIFY(rowA->imageArea()->hasFocus());
    if (how == "page down" || how == "page down in text") {
        QWidget *target = how == "page down" ? static_cast<QWidget *>(rowA->imageArea())
                                             : rowA->textField();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_PageDown);
        QVERIFY(target->hasFocus());
    } else if (how == "tab") {
        // Image area and text of A, B and C, then slot D.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rowD->imageArea());
    } else {
        QWidget *field = rowA->textField()->viewport();
        const QPointF pos(20, 20);
        for (int i = 0; i < 8; ++i) {
            QWheelEvent wheel(pos, field->mapToGlobal(pos), QPoint(0, -40), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // As from the window system: only such wheel events go on to the
            // parents (sendEvent would mark it as the program's own).
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(field, &wheel);
        }
    }
    QTRY_VERIFY(inView(rowD));
    QVERIFY(bar->value() > 0);
    QCOMPARE(bar->value(), scroller->verticalScrollBar()->value());

    // Page Up goes back; the print button stays at the window's corner throughout.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    QTRY_COMPARE(bar->value(), 0);
    ActionButton *button = state->printButton();
    const int shadow = (button->width() - Theme::actionButtonSize) / 2;
    QCOMPARE(button->geometry().bottom() + 1 - shadow, 600 - 16);
    QVERIFY(button->isVisible());
}

void CardPageTest::renderedCard_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("800x950") << QSize(800, 950);
    QTest::newRow("1000x1200") << QSize(1000, 1200);
}

void CardPageTest::renderedCard()
{
    QFETCH(QSize, windowSize);
    auto window = showWindow(windowSize);
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    CardArea *card = state->cardArea();
    const QImage image = render(card);
    const int top = (card->height() - 850) / 2;

    // The template where it shows: sampled from the picture as it is scaled to cover.
    const QImage picture(QStringLiteral(":/template/Veltra_menu_A4_template.png"));
    const QRectF cover = CardArea::backgroundRect(picture.size(), card->size());
    auto templateAt = [&](QPointF p) {
        const QPointF q = (p - cover.topLeft()) * (picture.width() / cover.width());
        return picture.pixelColor(q.toPoint());
    };

    for (int i = 0; i < 4; ++i) {
        const int rowTop = top + 210 + 160 * i;
        // White band across the whole width, beside and right of the text box.
        for (QPointF p : {QPointF(2, rowTop + 1), QPointF(40, rowTop + 70),
                          QPointF(card->width() - 3, rowTop + 140), QPointF(700, rowTop + 70)})
            QCOMPARE(at(image, p).rgb(), QColor(Qt::white).rgb());
        // The template in the gap below the row.
        const QPointF gap(card->width() / 3.0, rowTop + 142 + 9);
        QVERIFY2(near(at(image, gap), templateAt(gap), 24),
                 qPrintable(at(image, gap).name() + " vs " + templateAt(gap).name()));
        // The orange heading.
        QVERIFY(contains(image, QRectF(361, rowTop + 10, 218, 30), QColor(0xFF9800)));
        // The placeholder centred in the image area.
        const QRectF placeholder =
            state->row(letters[i])->imageArea()->pictureRect().translated(80, rowTop);
        QVERIFY(!placeholder.isEmpty());
        QCOMPARE(placeholder.center(), QPointF(80 + 132.5, rowTop + 71));
    }
    // The template above the column.
    const QPointF above(card->width() / 2.0, top + 100);
    QVERIFY(near(at(image, above), templateAt(above), 24));
}

void CardPageTest::textFields()
{
    auto window = showWindow({800, 950});
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    SlotRow *row = window->homePage()->state()->row("B");
    MenuTextField *field = row->textField();
    const int height = field->height();
    QCOMPARE(field->inputMethodHints() & Qt::ImhNoPredictiveText, Qt::ImhNoPredictiveText);
    QCOMPARE(field->font().pixelSize(), 14);
    QCOMPARE(field->frameShape(), QFrame::NoFrame);

    field->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "Soep");
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(field->hasFocus());
    QCOMPARE(field->toPlainText(), QStringLiteral("Soep\n"));

    // Five lines fit without scrolling; a sixth scrolls inside the field.
    QTest::keyClicks(field, "twee");
    for (const char *line : {"drie", "vier", "vijf"}) {
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, line);
    }
    QCOMPARE(field->document()->blockCount(), 5);
    QCOMPARE(field->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "zes");
    QVERIFY(field->verticalScrollBar()->maximum() > 0);
    QVERIFY(field->verticalScrollBar()->value() > 0);
    QCOMPARE(field->height(), height);
    QCOMPARE(row->height(), 142);

    // A long line wraps rather than scrolling sideways.
    MenuTextField *other = window->homePage()->state()->row("C")->textField();
    other->setPlainText(QString("Gebakken zeetong met citroen en boter ").repeated(2));
    QVERIFY(other->document()->documentLayout()->documentSize().height() > 1);
    QCOMPARE(other->horizontalScrollBar()->maximum(), 0);
}

void CardPageTest::textSurvivesPictureChanges()
{
    auto window = showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    for (const QString &letter : letters)
        state->row(letter)->textField()->setPlainText("Gerecht " + letter);
    MenuTextField *fieldC = state->row("C")->textField();

    state->setState([&] { state->imagePathC = QStringLiteral("/does/not/exist.png"); });
    state->setState([&] { state->imagePathA = QStringLiteral("/does/not/exist.jpg"); });
    QCOMPARE(state->row("C")->textField(), fieldC);
    for (const QString &letter : letters)
        QCOMPARE(state->row(letter)->textField()->toPlainText(), "Gerecht " + letter);
    QCOMPARE(state->row("C")->imageArea()->source().path, QStringLiteral("/does/not/exist.png"));
    QCOMPARE(state->row("B")->imageArea()->source().path,
             QStringLiteral(":/template/image_chooser.png"));
}

void CardPageTest::onlyTheImageAreaStartsAChoice()
{
    auto window = showWindow({800, 950});
    QVERIFY(window);
    SlotRow *row = window->homePage()->state()->row("D");
    QSignalSpy clicks(row, &SlotRow::imageAreaClicked);

    QTest::mouseClick(row->heading(), Qt::LeftButton);
    QTest::mouseClick(row->textField()->viewport(), Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 70)); // the band's left margin
    QTest::mouseClick(row->imageArea(), Qt::RightButton);
    QCOMPARE(clicks.count(), 0);

    for (QPoint p : {QPoint(0, 0), QPoint(264, 141), QPoint(132, 71), QPoint(3, 138)})
        QTest::mouseClick(row->imageArea(), Qt::LeftButton, {}, p);
    QCOMPARE(clicks.count(), 4);
    QCOMPARE(clicks.first().first().toString(), QStringLiteral("D"));
}

QTEST_MAIN(CardPageTest)
#include "tst_cardpage.moc"
