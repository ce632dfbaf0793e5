/*
 * Builds the real window, waits until it is exposed, then chooses pictures and waits for all four
 * slots to hold one. The outcome is kept for isReady(), which callers check before measuring. A
 * QApplication must exist first, since construction creates widgets and runs the event loop.
 */
#include "CardBench.h"

#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "card/CardArea.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"

#include <QFileInfo>
#include <QWindow>
#include <cstdio>

namespace {

const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                          QStringLiteral("D")};

} // namespace

CardBench::CardBench(const QStringList &pictures) : m_window(MyApp().build())
{
    m_window->resize(800, 950);
    m_window->show();
    m_ready = Bench::waitFor(
        [this] { return m_window->windowHandle() && m_window->windowHandle()->isExposed(); });
    if (!pictures.isEmpty())
        choose(pictures);
    // Not waited for when the window was never exposed.
    m_ready = m_ready && Bench::waitFor([this] { return picturesShown(); });
    // Let the first paints settle.
    Bench::waitFor([] { return false; }, 300);
    const QSize card = state()->cardArea()->size();
    if (card != QSize(800, 894))
        std::fprintf(stderr, "card area is %dx%d, not 800x894\n", card.width(), card.height());
}

// Defined here because the header only declares MainWindow, and unique_ptr needs the full type to
// delete it.
CardBench::~CardBench() = default;

MyHomePageState *CardBench::state() const
{
    return m_window->homePage()->state();
}

void CardBench::choose(const QStringList &pictures)
{
    MyHomePageState *s = state();
    QString *paths[] = {&s->imagePathA, &s->imagePathB, &s->imagePathC, &s->imagePathD};
    std::optional<QFileInfo> *files[] = {&s->imageFileA, &s->imageFileB, &s->imageFileC,
                                         &s->imageFileD};
    s->setState([&] {
        // Paths beyond the fourth are ignored; with fewer, the remaining slots keep what they had.
        for (int i = 0; i < pictures.size() && i < 4; ++i) {
            *files[i] = QFileInfo(pictures[i]);
            *paths[i] = pictures[i];
        }
    });
}

bool CardBench::picturesShown() const
{
    // A slot that finished loading without a picture also gives false, so a failed decode ends in
    // a time-out.
    for (const QString &letter : letters) {
        const SlotPictureView *view = state()->row(letter)->imageArea();
        if (view->isLoading() || view->picture().isNull())
            return false;
    }
    return true;
}
