#include "CardTestSupport.h"
#include "card/CardScrollArea.h"
#include "card/HiddenLinesMarks.h"
#include "card/MenuTextField.h"
#include "export/CardContent.h"
#include "export/CardPainter.h"
#include "export/CardPdfWriter.h"
#include "ui/ActionButton.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>

using namespace CardTestSupport;

namespace {

// A wheel turned (or a touchpad swiped) over a widget, as the window system
// sends it: only such wheel events go on to the parents when the widget
// leaves them (sendEvent would mark it as the program's own).
void turnWheel(QWidget *over, QPointF pos, QPoint angle,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent wheel(pos, over->mapToGlobal(pos), angle / 3, angle, Qt::NoButton, modifiers, phase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(over, &wheel);
}

// The card as the print button captures it, at the card's ratio.
QImage captured(MyHomePageState *state)
{
    const auto capture = state->captureController.capture();
    if (!QTest::qWaitFor([&] { return capture.isFinished(); }, 20000) || !capture.result())
        return {};
    const QFuture<QByteArray> png = capture.result()->png;
    if (!QTest::qWaitFor([&] { return png.isFinished(); }, 20000))
        return {};
    QImage image = QImage::fromData(png.result(), "PNG");
    image.setDevicePixelRatio(state->cardArea()->devicePixelRatioF());
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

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
    void fieldShowsWholeLines_data();
    void fieldShowsWholeLines();
    void narrowScreenScrollsSideways_data();
    void narrowScreenScrollsSideways();
    void narrowScreenCapturesTheWholeCard();

private:
    QString pdfText(MyHomePageState *state);

    QTemporaryDir m_noPrograms;
    QString m_pdftotext;
};

void CardPageTest::initTestCase()
{
    m_pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!m_pdftotext.isEmpty(), "pdftotext is missing (apt-get install poppler-utils)");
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
    QCOMPARE(
        QRect(state->cardArea()->mapTo(window->homePage(), QPoint()), state->cardArea()->size()),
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
    QCOMPARE(state->cardScroller()->floatingScrollBar()->isVisible(), windowSize.height() < 950);
    QCOMPARE(state->cardScroller()->geometry(), QRect(0, 56, width, windowSize.height() - 56));

    for (int i = 0; i < 4; ++i) {
        SlotRow *row = state->row(letters[i]);
        const int rowTop = top + 210 + 160 * i;
        auto inCard = [card](QWidget *w) { return QRect(w->mapTo(card, QPoint(0, 0)), w->size()); };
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
        QWidget *target =
            how == "page down" ? static_cast<QWidget *>(rowA->imageArea()) : rowA->textField();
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

// The text of the card's PDF, as poppler reads it.
QString CardPageTest::pdfText(MyHomePageState *state)
{
    const QString file = m_noPrograms.filePath(QStringLiteral("card.pdf"));
    QFile pdf(file);
    if (!pdf.open(QIODevice::WriteOnly))
        return {};
    pdf.write(CardPdfWriter::pdf(state->cardContent(), CardPainter::loadBackground()));
    pdf.close();
    QProcess process;
    process.start(m_pdftotext, {file, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

void CardPageTest::fieldShowsWholeLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("firstShown"); // counted from 1
    // The marks beside the field on screen ("" where there is none).
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("below");

    QTest::newRow("4 lines, Ctrl+Home") << 4 << "Ctrl+Home" << 1 << ""
                                        << "";
    QTest::newRow("4 lines, Ctrl+End") << 4 << "Ctrl+End" << 1 << ""
                                       << "";
    QTest::newRow("5 lines, Ctrl+Home") << 5 << "Ctrl+Home" << 1 << ""
                                        << "";
    QTest::newRow("5 lines, Ctrl+End") << 5 << "Ctrl+End" << 1 << ""
                                       << "";
    QTest::newRow("6 lines, Ctrl+Home") << 6 << "Ctrl+Home" << 1 << ""
                                        << "▼ 1 regel";
    QTest::newRow("6 lines, Ctrl+End") << 6 << "Ctrl+End" << 2 << "▲ 1 regel"
                                       << "";
    QTest::newRow("12 lines, Ctrl+Home") << 12 << "Ctrl+Home" << 1 << ""
                                         << "▼ 7 regels";
    QTest::newRow("12 lines, Ctrl+End") << 12 << "Ctrl+End" << 8 << "▲ 7 regels"
                                        << "";
    QTest::newRow("12 lines, wheel down from the top") << 12 << "wheel" << 4 << "▲ 3 regels"
                                                       << "▼ 4 regels";
    QTest::newRow("12 lines, caret up from the end") << 12 << "up" << 7 << "▲ 6 regels"
                                                     << "▼ 1 regel";
    QTest::newRow("12 lines, click under the last whole line") << 12 << "click" << 5 << "▲ 4 regels"
                                                               << "▼ 3 regels";
}

void CardPageTest::fieldShowsWholeLines()
{
    QFETCH(int, lines);
    QFETCH(QString, how);
    QFETCH(int, firstShown);
    QFETCH(QString, above);
    QFETCH(QString, below);
    auto window = showWindow({800, 950});
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePageState *state = window->homePage()->state();
    CardArea *card = state->cardArea();
    MenuTextField *field = state->row("B")->textField();
    QWidget *viewport = field->viewport();
    const int height = field->height();

    QStringList text;
    for (int i = 1; i <= lines; ++i)
        text << QStringLiteral("Regel%1").arg(i, 2, 10, QLatin1Char('0'));
    field->setPlainText(text.join(u'\n'));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // Line i (from 0) in the viewport, and whether it fits in it whole.
    auto lineBox = [field](int i) {
        return field->cursorRect(QTextCursor(field->document()->findBlockByNumber(i)));
    };
    auto whole = [viewport](QRect box) {
        return box.top() >= 0 && box.top() + box.height() <= viewport->height();
    };

    if (how == "Ctrl+Home" || how == "Ctrl+End") {
        QTest::keyClick(field, how == "Ctrl+Home" ? Qt::Key_Home : Qt::Key_End,
                        Qt::ControlModifier);
    } else if (how == "up") {
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(field, Qt::Key_Up);
    } else {
        // One notch: three lines.
        turnWheel(viewport, QPointF(20, 20), QPoint(0, -120));
        if (how == "click") {
            int bottom = 0;
            for (int i = 0; i < lines; ++i) {
                if (whole(lineBox(i)))
                    bottom = lineBox(i).top() + lineBox(i).height();
            }
            QVERIFY(bottom + 2 < viewport->height());
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, bottom + 2));
        }
    }

    // Five whole lines (fewer when there are fewer); where the caret moved,
    // its line among them.
    const int lastShown = qMin(firstShown + MenuTextField::visibleLines - 1, lines);
    for (int i = 0; i < lines; ++i) {
        const bool shown = i + 1 >= firstShown && i + 1 <= lastShown;
        QVERIFY2(whole(lineBox(i)) == shown, qPrintable(text[i]));
    }
    if (how != "wheel")
        QVERIFY(whole(field->cursorRect()));
    QCOMPARE(field->height(), height);

    // Below the last whole line the field paints nothing: the band's white,
    // on screen and in the capture. Whole pixel rows only: at a fractional
    // ratio the row at the edge is shared with the line.
    const QPoint origin = viewport->mapTo(card, QPoint());
    const QRect last = lineBox(lastShown - 1).translated(origin);
    const int wholeBottom = last.top() + last.height();
    const int fieldBottom = origin.y() + viewport->height();
    const QImage shot = captured(state);
    QVERIFY(!shot.isNull());
    for (const QImage &image : {render(card), shot}) {
        const qreal r = image.devicePixelRatio();
        for (int y = qCeil(wholeBottom * r); y < qFloor(fieldBottom * r); ++y) {
            for (int x = qFloor(origin.x() * r); x < qCeil((origin.x() + viewport->width()) * r);
                 ++x) {
                QVERIFY2(image.pixel(x, y) == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("pixel %1,%2 below the last whole line, "
                                                   "which ends at row %3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(wholeBottom * r)));
            }
        }
    }

    // Each whole line painted in full: the word "Regel" of the last one
    // holds the same pixels as that of the first (where whole pixels hold
    // whole logical ones, so that the two line up).
    const qreal ratio = shot.devicePixelRatio();
    const int word = int(field->document()->documentMargin()) +
                     QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("Regel"));
    auto wordOf = [&](int i) {
        const QRect box = lineBox(i).translated(origin);
        const QRectF logical(origin.x(), box.top(), word, box.height());
        const QRect pixels(QPoint(qRound(logical.left() * ratio), qRound(logical.top() * ratio)),
                           QSize(qRound(word * ratio), qRound(box.height() * ratio)));
        return shot.copy(pixels);
    };
    const QImage first = wordOf(firstShown - 1);
    bool ink = false;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ink = ink || qGray(first.pixel(x, y)) < 100;
    QVERIFY(ink);
    if (ratio == qFloor(ratio))
        QCOMPARE(wordOf(lastShown - 1), first);

    // The lines out of view are counted beside the field on screen, and
    // nowhere in the capture: it is the card's without the marks.
    HiddenLinesMarks *marks = state->row("B")->hiddenLinesMarks();
    const auto markText = [](const QLabel *mark) {
        return mark->isVisible() ? mark->text() : QString();
    };
    QCOMPARE(markText(marks->above()), above);
    QCOMPARE(markText(marks->below()), below);
    const QImage onScreen = render(card);
    marks->hide();
    QCOMPARE(render(card) != onScreen, !(above + below).isEmpty());
    QCOMPARE(captured(state), shot);
    marks->show();

    // The PDF holds the same lines, and no other.
    const QString pdf = pdfText(state);
    QVERIFY(!pdf.isEmpty());
    for (int i = 0; i < lines; ++i) {
        const bool shown = i + 1 >= firstShown && i + 1 <= lastShown;
        QVERIFY2(pdf.contains(text[i]) == shown, qPrintable(text[i] + " in " + pdf));
    }
}

void CardPageTest::narrowScreenScrollsSideways_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Shift+wheel over a text field that scrolls") << "shift wheel text";
    QTest::newRow("Shift+wheel over an image area") << "shift wheel image";
    QTest::newRow("touchpad swiped sideways over a text field") << "swipe";
    QTest::newRow("Tab to the text of slot A") << "tab";
}

void CardPageTest::narrowScreenScrollsSideways()
{
    QFETCH(QString, how);
    // The window on a 1600x1200 screen at 300 %: 533x400.
    auto window = showWindow({533, 400});
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePageState *state = window->homePage()->state();
    CardScrollArea *scroller = state->cardScroller();
    QWidget *viewport = scroller->viewport();
    CardArea *card = state->cardArea();

    // The card of the minimum window, whole, under a title bar as wide as the window.
    QCOMPARE(card->size(), QSize(800, 894));
    QCOMPARE(state->titleBar()->geometry(), QRect(0, 0, 533, 56));
    QCOMPARE(scroller->geometry(), QRect(0, 56, 533, 344));
    for (int i = 0; i < 4; ++i) {
        SlotRow *row = state->row(letters[i]);
        const int rowTop = 22 + 210 + 160 * i;
        QCOMPARE(QRect(row->mapTo(card, QPoint()), row->size()), QRect(0, rowTop, 800, 142));
        QCOMPARE(QRect(row->textBox()->mapTo(card, QPoint()), row->textBox()->size()),
                 QRect(345, rowTop, 250, 142));
    }

    // Both bars float over the card's edges, each leaving the corner to the other.
    QScrollBar *across = scroller->floatingScrollBar(Qt::Horizontal);
    QScrollBar *down = scroller->floatingScrollBar(Qt::Vertical);
    QVERIFY(across->isVisible() && down->isVisible());
    QCOMPARE(across->maximum(), 800 - 533);
    QCOMPARE(down->maximum(), 894 - 344);
    QCOMPARE(across->geometry().bottom(), scroller->height() - 1);
    QCOMPARE(down->geometry().right(), scroller->width() - 1);
    QCOMPARE(across->geometry().right() + 1, down->geometry().left());
    QCOMPARE(down->geometry().bottom() + 1, across->geometry().top());
    QVERIFY(!card->isAncestorOf(across) && !card->isAncestorOf(down));

    SlotRow *rowA = state->row("A");
    MenuTextField *field = rowA->textField();
    // Whether a widget shows from its left edge to its right.
    auto inView = [viewport](QWidget *w) {
        const int left = w->mapTo(viewport, QPoint()).x();
        return left >= 0 && left + w->width() <= viewport->width();
    };
    QVERIFY(inView(rowA->imageArea()));
    QVERIFY(!inView(field));

    if (how == "shift wheel text") {
        // Lines enough to scroll, but Shift takes the wheel past the field.
        field->setPlainText(QStringLiteral("een\ntwee\ndrie\nvier\nvijf\nzes\nzeven"));
        field->moveCursor(QTextCursor::Start);
        QCOMPARE(field->verticalScrollBar()->value(), 0);
        for (int i = 0; i < 3; ++i)
            turnWheel(field->viewport(), QPointF(20, 20), QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(field->verticalScrollBar()->value(), 0);
    } else if (how == "shift wheel image") {
        for (int i = 0; i < 3; ++i)
            turnWheel(rowA->imageArea(), QPointF(100, 70), QPoint(0, -120), Qt::ShiftModifier);
    } else if (how == "swipe") {
        QWidget *over = field->viewport();
        turnWheel(over, QPointF(20, 20), QPoint(), Qt::NoModifier, Qt::ScrollBegin);
        for (int i = 0; i < 6; ++i)
            turnWheel(over, QPointF(20, 20), QPoint(-120, 0), Qt::NoModifier, Qt::ScrollUpdate);
        turnWheel(over, QPointF(20, 20), QPoint(), Qt::NoModifier, Qt::ScrollEnd);
    } else {
        rowA->imageArea()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rowA->imageArea()->hasFocus());
        QTest::keyClick(rowA->imageArea(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        // The picture and the text of the slot together, the slot's full
        // height, none of it under the bars.
        QVERIFY(inView(rowA->imageArea()));
        const int top = rowA->mapTo(viewport, QPoint()).y();
        QVERIFY(top >= 0 && top + SlotRow::rowHeight <= across->geometry().top());
        const QPoint textEnd = rowA->textBox()->mapTo(viewport, QPoint(SlotRow::textBoxWidth, 0));
        QVERIFY(textEnd.x() <= down->geometry().left());
    }
    QTRY_VERIFY(inView(field));
    QVERIFY(across->value() > 0);
    QCOMPARE(across->value(), scroller->horizontalScrollBar()->value());
    // The wheel and the touchpad sideways scroll only sideways.
    if (how != "tab")
        QCOMPARE(down->value(), 0);

    // The title bar and the print button stay where they were in the window.
    QCOMPARE(state->titleBar()->geometry(), QRect(0, 0, 533, 56));
    ActionButton *button = state->printButton();
    const int shadow = (button->width() - Theme::actionButtonSize) / 2;
    QCOMPARE(button->geometry().right() + 1 - shadow, 533 - 16);
    QCOMPARE(button->geometry().bottom() + 1 - shadow, 400 - 16);
    QVERIFY(button->isVisible());
    QCOMPARE(card->size(), QSize(800, 894));
}

void CardPageTest::narrowScreenCapturesTheWholeCard()
{
    // The same card in a window on a large screen and in one bounded by a
    // small one, scrolled both ways: the captures are the same picture.
    auto large = showWindow({800, 950});
    auto narrow = showWindow({533, 400});
    QVERIFY(large && narrow);
    MyHomePageState *wide = large->homePage()->state();
    MyHomePageState *small = narrow->homePage()->state();
    for (MyHomePageState *state : {wide, small}) {
        state->row("A")->textField()->setPlainText(QStringLiteral("Tomatensoep\nmet basilicum"));
        state->row("C")->textField()->setPlainText(QStringLiteral("Chocolademousse"));
    }
    small->cardScroller()->floatingScrollBar(Qt::Horizontal)->setValue(150);
    small->cardScroller()->floatingScrollBar(Qt::Vertical)->setValue(300);
    QCOMPARE(small->cardScroller()->horizontalScrollBar()->value(), 150);

    const QImage expected = captured(wide);
    const QImage shot = captured(small);
    QVERIFY(!expected.isNull());
    QCOMPARE(shot.size(), captureSize(QSizeF(800, 894), small->cardArea()->devicePixelRatioF()));
    QCOMPARE(shot, expected);

    // And the page that the PDF and the printer get.
    auto page = [](MyHomePageState *state) {
        QImage image(420, 594, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        CardPainter(state->cardContent(), CardPainter::loadBackground())
            .paint(painter, QRectF(image.rect()), 72);
        return image;
    };
    QCOMPARE(page(small), page(wide));
}

QTEST_MAIN(CardPageTest)
#include "tst_cardpage.moc"
