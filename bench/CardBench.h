#pragma once

#include <QStringList>
#include <memory>

class MainWindow;
class MyHomePageState;

// The real menu card window at its minimum size (card area 800x894
// logical), shown, with the given pictures chosen in its slots and decoded.
class CardBench
{
public:
    explicit CardBench(const QStringList &pictures = {});
    ~CardBench();

    MainWindow *window() const { return m_window.get(); }
    MyHomePageState *state() const;
    bool isReady() const { return m_ready; }

    // Chooses the pictures for slots A, B, C and D the way a dialog answer does.
    void choose(const QStringList &pictures);
    bool picturesShown() const;

private:
    std::unique_ptr<MainWindow> m_window;
    bool m_ready = false;
};
