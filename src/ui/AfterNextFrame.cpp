#include "ui/AfterNextFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches one window for the event that paints its frame; deletes itself
// once work has run.
class NextFrameWatch : public QObject
{
public:
    // Owned by the application: what has not run when it ends goes with it.
    NextFrameWatch(QWidget *window, int latestMs, std::function<void()> work)
        : QObject(QCoreApplication::instance()), m_window(window), m_work(std::move(work))
    {
        if (window) {
            window->installEventFilter(this);
            connect(window, &QObject::destroyed, this, &NextFrameWatch::runSoon);
        }
        m_latest.setSingleShot(true);
        connect(&m_latest, &QTimer::timeout, this, &NextFrameWatch::run);
        m_latest.start(window ? latestMs : 0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Seen before it is handled: what is queued now runs after the paint.
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            runSoon();
        return false;
    }

private:
    void runSoon()
    {
        m_latest.start(0);
        if (m_window)
            m_window->removeEventFilter(this);
    }

    void run()
    {
        if (!m_work)
            return;
        auto work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        work();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_work;
    QTimer m_latest;
};

} // namespace

void afterNextFrame(QWidget *widget, int latestMs, std::function<void()> work)
{
    new NextFrameWatch(widget ? widget->window() : nullptr, latestMs, std::move(work));
}
