#pragma once

#include <QWidget>

class MyHomePageState;

// The menu card page: the title bar, the card area below it and the print
// button floating over the card's lower right corner. All of its data lives
// in its state object, made once when the page is made.
class MyHomePage : public QWidget
{
    Q_OBJECT
public:
    explicit MyHomePage(const QString &title, QWidget *parent = nullptr);

    const QString title;

    MyHomePageState *state() const { return m_state; }

    // Starts what the first paint of a page in a window of the minimum size
    // waits for (the card's background), before the page is made.
    static void prepareFirstPaint();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MyHomePageState *createState();

    MyHomePageState *m_state;
};
