#pragma once

#include <QAbstractButton>

// The round floating button of a page's main action: a 56-pixel circle in
// the primary colour with a soft shadow and a 24-pixel icon. With the focus,
// Return and Enter press it as Space does.
class ActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ActionButton(const QIcon &icon, const QString &toolTip, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
