// The card as a plain value for the export: what the page shows right now,
// each slot's picture as it is drawn included.
#include "card/MyHomePageState.h"

#include "card/CardArea.h"
#include "card/MenuTextField.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>

namespace {

// Moves local, given in child's own coordinates, into row's: a child at (20, 10) with a local rect
// of 100x50 at (0, 0) gives 100x50 at (20, 10). mapTo() adds up every parent on the way, so child
// may be nested deeper, but row must be one of its ancestors.
QRectF rectIn(const QWidget *row, const QWidget *child, const QRect &local)
{
    return QRectF(local.translated(child->mapTo(row, QPoint(0, 0))));
}

CardContent::Picture shownPicture(const SlotPictureView *view)
{
    const PictureLoader::Picture &shown = view->shownPicture();
    CardContent::Picture picture;
    // The path comes from the view's source and is filled in even when no picture is shown;
    // fileSize and modified then keep their defaults.
    picture.path = view->source().path;
    picture.shown = shown.image;
    picture.size = shown.size;
    picture.format = shown.format;
    // Only a picture that is shown has a file to read again.
    if (!shown.isNull()) {
        picture.fileSize = shown.stamp.size;
        picture.modified = shown.stamp.modified;
    }
    return picture;
}

} // namespace

CardContent MyHomePageState::cardContent() const
{
    CardContent content;
    const CardArea *card = cardArea();
    // Before build() has composed the page there is no card: the content goes back without rows.
    if (!card)
        return content;
    content.width = card->width();
    content.columnHeight = CardArea::columnHeight;

    // This order is the order of content.rows. A letter without a living row is skipped, so an
    // index into rows does not stand for a letter.
    for (const QString &letter :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        const SlotRow *row = this->row(letter);
        if (!row)
            continue;
        CardContent::Row r;
        // Relative to the row's parent, while the rects below are relative to the row: adding top
        // to a rect's y gives its place in that parent.
        r.top = row->y();
        r.height = row->height();

        const SlotPictureView *image = row->imageArea();
        r.imageArea = rectIn(row, image, image->rect());
        r.picture = shownPicture(image);

        const QLabel *heading = row->heading();
        r.heading = {heading->text(), heading->font(),
                     heading->palette().color(QPalette::WindowText),
                     rectIn(row, heading, heading->contentsRect()), heading->alignment()};

        const MenuTextField *field = row->textField();
        const QWidget *viewport = field->viewport();
        r.field.text = field->toPlainText();
        r.field.hint = field->placeholderText();
        r.field.font = viewport->font();
        r.field.textColour = field->palette().color(QPalette::Text);
        r.field.hintColour = field->palette().color(QPalette::PlaceholderText);
        // The viewport's rect, not the field's, leaves out the frame and the scroll bars.
        r.field.rect = rectIn(row, viewport, viewport->rect());
        r.field.documentMargin = field->document()->documentMargin();
        r.field.option = field->document()->defaultTextOption();
        r.field.topLine = field->verticalScrollBar()->value();
        content.rows.append(r);
    }
    return content;
}
