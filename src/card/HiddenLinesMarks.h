#pragma once

#include <QWidget>

class MenuTextField;
class QLabel;

// Beside a slot's text field, on screen only: how many of its lines lie
// above ("▲ 1 regel") and below ("▼ 3 regels") the five it shows, since no
// picture, PDF or print of the card holds them. The field's accessible
// description says the same in words. Clicks go through to the band.
class HiddenLinesMarks : public QWidget
{
    Q_OBJECT
public:
    HiddenLinesMarks(MenuTextField *field, QWidget *parent);

    QLabel *above() const { return m_above; }
    QLabel *below() const { return m_below; }

    // "1 regel erboven en 3 regels eronder niet zichtbaar"; "" for none.
    static QString description(int above, int below);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    // Level with the field's first and last rows shown.
    void place();

    MenuTextField *m_field;
    QLabel *m_above;
    QLabel *m_below;
};
