#pragma once

#include <QLabel>

// A text that helps while editing, shown on screen only: rendered with the
// marks of editing hidden (a capture of the card), it paints nothing.
class EditingMarkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
