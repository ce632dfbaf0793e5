/*
 * Copies the card area's widgets into a plain value for CardPainter: one entry per slot row that
 * exists, with its geometry, texts, fonts and colours. The child rectangles are relative to their
 * row, so the painter only has to move its origin to a row's top. It reads live widgets and
 * therefore belongs on the UI thread, while the returned value can go to a worker.
 */
#include "export/CardContent.h"

#include "card/CardArea.h"
#include "card/MenuTextField.h"
#include "card/MyHomePageState.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// The row must be an ancestor of the child, at any depth, as mapTo requires. A child at (10, 5) in
// the row turns a local corner (2, 3) into (12, 8).
QRectF rectIn(const QWidget *row, const QWidget *child, const QRect &local)
{
    return QRectF(local.translated(child->mapTo(row, QPoint(0, 0))));
}

} // namespace

CardContent CardContent::fromPage(const MyHomePageState &state)
{
    CardContent content;
    const CardArea *card = state.cardArea();
    // With no card area the width stays 0 and CardPainter::paint returns before drawing.
    if (!card)
        return content;
    content.width = card->width();

    const std::pair<const char *, const QString *> paths[] = {
        {"A", &state.imagePathA},
        {"B", &state.imagePathB},
        {"C", &state.imagePathC},
        {"D", &state.imagePathD},
    };
    for (const auto &[letter, path] : paths) {
        const SlotRow *row = state.row(QString::fromLatin1(letter));
        // A slot without a row is left out, so an index into rows does not identify the letter.
        if (!row)
            continue;
        Row r;
        r.top = row->y();
        r.height = row->height();

        // The same choice as the page build makes.
        r.picturePath = path->isEmpty() ? state.getStartImage().path
                                        : state.getChoosenImage(*path).path;
        const SlotPictureView *image = row->imageArea();
        r.imageArea = rectIn(row, image, image->rect());

        const QLabel *heading = row->heading();
        r.heading = {heading->text(), heading->font(),
                     heading->palette().color(QPalette::WindowText),
                     rectIn(row, heading, heading->contentsRect()), heading->alignment()};

        const MenuTextField *field = row->textField();
        // The viewport leaves out the field's frame and scroll bars; paintField clips and wraps
        // the text to this rectangle.
        const QWidget *viewport = field->viewport();
        r.field.text = field->toPlainText();
        r.field.hint = field->placeholderText();
        r.field.font = viewport->font();
        r.field.textColour = field->palette().color(QPalette::Text);
        r.field.hintColour = field->palette().color(QPalette::PlaceholderText);
        r.field.rect = rectIn(row, viewport, viewport->rect());
        r.field.documentMargin = field->document()->documentMargin();
        r.field.option = field->document()->defaultTextOption();
        r.field.topLine = field->verticalScrollBar()->value();
        content.rows.append(r);
    }
    return content;
}
