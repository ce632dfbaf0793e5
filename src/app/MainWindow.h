#pragma once

#include <QWidget>

class MyHomePage;

// The one top-level window; its whole content is the home page. Previews
// open as overlays inside it.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(MyHomePage *homePage, QWidget *parent = nullptr);

    MyHomePage *homePage() const { return m_homePage; }
    // Shows the page's own window buttons, standing in for the system's.
    void setWindowButtonsVisible(bool visible);

protected:
    void showEvent(QShowEvent *event) override;

private:
    MyHomePage *m_homePage;
};
