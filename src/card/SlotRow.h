#pragma once

#include <QWidget>

class QLabel;
class HiddenLinesMarks;
class MenuTextField;
class SlotPictureView;
struct PictureSource;

// One menu slot on the card: an opaque white band 142 tall across the card
// area, holding the image area (x 80..345) and the text box (x 345..595)
// with the "Menu X" heading over the slot's text field. On screen only, a
// line left of the field while it has the focus, and right of it the count
// of its lines out of view.
class SlotRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 142;
    static constexpr int imageLeft = 80;
    static constexpr int textBoxLeft = 345;
    static constexpr int textBoxWidth = 250;
    static constexpr int textBoxPaddingX = 16;
    static constexpr int textBoxPaddingY = 10;

    SlotRow(const QString &letter, QWidget *parent = nullptr);

    QString letter() const { return m_letter; }
    SlotPictureView *imageArea() const { return m_image; }
    QLabel *heading() const { return m_heading; }
    MenuTextField *textField() const { return m_text; }
    QWidget *textBox() const { return m_textBox; }
    HiddenLinesMarks *hiddenLinesMarks() const { return m_hiddenLines; }
    // Where the line that marks the text field's focus is drawn.
    QRect textFocusLine() const;

    void showPicture(const PictureSource &source);

signals:
    void imageAreaClicked(const QString &letter);
    // A picture file dropped on or pasted into the image area.
    void pictureOffered(const QString &letter, const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_letter;
    SlotPictureView *m_image;
    QWidget *m_textBox;
    QLabel *m_heading;
    MenuTextField *m_text;
    HiddenLinesMarks *m_hiddenLines;
};
