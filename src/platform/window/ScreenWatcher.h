#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QScreen;
class QWidget;

// Reports when a top-level widget moves to another screen or the work area
// of its screen changes (a panel appears, the resolution changes).
class ScreenWatcher : public QObject
{
    Q_OBJECT
public:
    ScreenWatcher(QWidget *window, std::function<void()> changed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchScreen();

    QPointer<QWidget> m_window;
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_screenConnection;
    std::function<void()> m_changed;
};
