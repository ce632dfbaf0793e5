// The program as main() runs it, with a user's actions played into it.
// tst_programend starts it as a child process and waits for it to end.
//
//   scripted_program fifos   FIFOs in slots A and B, a read stuck for good
//                            on a third, a picture in C; print, close the
//                            preview, wait for menu.png, close the window
//   scripted_program pdf     a picture in A, a FIFO in B; print, "Opslaan
//                            als PDF" in the preview and at once close the
//                            window
//   scripted_program paste   a pasted picture shown in A, then a large one
//                            pasted in B, C and D and at once the window
//                            closed, with the writes of the large one
//                            under way
//   scripted_program window  prints the main window's native id ("window:
//                            <id>") and waits for whatever ends it
//   scripted_program window-preview  the same with the preview open
//   scripted_program keep    a pasted picture shown in A, its file's path
//                            printed ("kept: ..."); then it waits to be
//                            ended from outside
//   scripted_program start   the window shown, then closed
//
// Runs in the working directory it is given; prints "step: ..." lines.
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "card/PastedPictureStore.h"
#include "card/SlotPictureView.h"
#include "export/PreviewOverlay.h"
#include "picture/PictureLoader.h"
#include "platform/work/UnfinishedWork.h"
#include "ui/ActionButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QtConcurrent>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void step(const char *text)
{
    std::printf("step: %s\n", text);
    std::fflush(stdout);
}

// Calls then() once ready() holds, looking again every 20 ms.
void when(std::function<bool()> ready, std::function<void()> then)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, then] {
        if (!ready())
            return;
        poll->deleteLater();
        then();
    });
    poll->start(20);
}

QString picture(const QString &name, QColor colour)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir::current().filePath(name);
    image.save(path);
    return path;
}

PreviewOverlay *preview(MainWindow *window)
{
    return window->findChild<PreviewOverlay *>();
}

void print(MainWindow *window, std::function<void(PreviewOverlay *)> then)
{
    window->homePage()->state()->printButton()->click();
    when([window] { return preview(window) && preview(window)->isVisible(); },
         [window, then] { then(preview(window)); });
}

void fifos(MainWindow *window)
{
    MyHomePageState *state = window->homePage()->state();
    for (const char *name : {"a.fifo", "b.fifo", "stuck.fifo"})
        ::mkfifo(name, 0600);
    // A read that never returns, as from a stalled network share.
    (void)QtConcurrent::run(PictureLoader::readerPool(), [] {
        char byte;
        const int fd = ::open("stuck.fifo", O_RDONLY);
        (void)::read(fd, &byte, 1);
    });
    state->setChosenImage("A", QDir::current().filePath("a.fifo"));
    state->setChosenImage("B", QDir::current().filePath("b.fifo"));
    state->setChosenImage("C", picture("groen.png", Qt::green));
    SlotPictureView *c = state->row("C")->imageArea();
    when([c] { return !c->isLoading() && !c->picture().isNull(); },
         [window] {
             step("picture shown");
             print(window, [window](PreviewOverlay *overlay) {
                 step("preview open");
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QApplication::sendEvent(overlay, &escape);
                 when([] { return QFile::exists("menu.png") && UnfinishedWork::count() == 0; },
                      [window] {
                          step("menu.png written");
                          window->close();
                      });
             });
         });
}

void pdf(MainWindow *window)
{
    window->homePage()->state()->setChosenImage("A", picture("rood.png", Qt::red));
    ::mkfifo("b.fifo", 0600);
    window->homePage()->state()->setChosenImage("B", QDir::current().filePath("b.fifo"));
    print(window, [window](PreviewOverlay *overlay) {
        step("preview open");
        overlay->savePdf();
        window->close();
        step("window closed");
    });
}

void pasteOn(SlotPictureView *view)
{
    view->setFocus();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(view, &paste);
}

void paste(MainWindow *window)
{
    MyHomePageState *state = window->homePage()->state();
    std::printf("folder: %s\n", qPrintable(PastedPictureStore::directory()));
    QImage small(120, 80, QImage::Format_RGB32);
    small.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(small);
    SlotPictureView *a = state->row("A")->imageArea();
    pasteOn(a);
    when([a] { return !a->isLoading() && !a->picture().isNull(); },
         [window, state] {
             step("pasted picture shown");
             // Noise compresses badly: its PNG takes a while to write.
             QImage large(4000, 3000, QImage::Format_RGB32);
             quint32 seed = 1;
             for (int y = 0; y < large.height(); ++y) {
                 auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
                 for (int x = 0; x < large.width(); ++x)
                     line[x] = (seed = seed * 1664525u + 1013904223u) | 0xff000000u;
             }
             QGuiApplication::clipboard()->setImage(large);
             for (const char *letter : {"B", "C", "D"})
                 pasteOn(state->row(letter)->imageArea());
             window->close();
             step("window closed");
         });
}

// The window's id once it shows (with the preview open, when asked), for
// another program to destroy it.
void window(MainWindow *window, bool withPreview)
{
    auto report = [window] {
        std::printf("window: %llu\n", static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
    };
    if (withPreview)
        print(window, [report](PreviewOverlay *) {
            step("preview open");
            report();
        });
    else
        report();
}

void pasteAndWait(MainWindow *window)
{
    MyHomePageState *state = window->homePage()->state();
    QImage small(120, 80, QImage::Format_RGB32);
    small.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(small);
    SlotPictureView *a = state->row("A")->imageArea();
    pasteOn(a);
    // Until then the slot shows the placeholder.
    when(
        [a, state] {
            return !state->imagePathA.isEmpty() && !a->isLoading() && !a->picture().isNull();
        },
        [state] {
            std::printf("kept: %s\n", qPrintable(state->imagePathA));
            step("pasted picture shown");
        });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QByteArray scenario = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    std::unique_ptr<MainWindow> window;
    when([&window] { return window && window->isVisible(); },
         [&window, scenario] {
             if (scenario == "fifos")
                 fifos(window.get());
             else if (scenario == "pdf")
                 pdf(window.get());
             else if (scenario == "paste")
                 paste(window.get());
             else if (scenario == "window" || scenario == "window-preview")
                 ::window(window.get(), scenario == "window-preview");
             else if (scenario == "keep")
                 pasteAndWait(window.get());
             else if (scenario == "start")
                 window->close();
         });
    const int status = runProgram(window);
    step("ended");
    return status;
}
