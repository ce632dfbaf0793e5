#include "export/CardPainter.h"

#include "export/CardPageLayout.h"
#include "picture/PictureLoader.h"
#include "platform/diagnostics/DiagnosticText.h"

#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

PictureLoader::Picture asShown(const CardContent::Picture &card)
{
    PictureLoader::Picture drawn;
    drawn.image = card.shown;
    drawn.size = card.size;
    drawn.format = card.format;
    return drawn;
}

// Whether the picture as the card showed it has as many pixels as the page
// draws it with (a screen as fine as the page).
bool shownIsEnough(const CardContent::Picture &card, qreal pictureRatio)
{
    const QSize shown = card.shown.size();
    return shown.width() >= qCeil(card.size.width() * pictureRatio) &&
           shown.height() >= qCeil(card.size.height() * pictureRatio);
}

// The picture to draw for a slot: the picture as the card showed it where
// that is enough for the page; else its file again at the page's
// resolution while that is still the file the card showed, else the
// picture as the card showed it, with one diagnostic line. A slot that
// showed nothing stays empty, whatever its file holds by now.
PictureLoader::Picture pictureToDraw(const CardContent::Row &row, qreal pictureRatio)
{
    const CardContent::Picture &card = row.picture;
    PictureLoader::Picture drawn;
    if (card.shown.isNull())
        return drawn;
    if (shownIsEnough(card, pictureRatio))
        return asShown(card);
    drawn = PictureLoader::loadIfSame(card.path, row.imageArea.size(), pictureRatio,
                                      {card.fileSize, card.modified});
    if (!drawn.isNull())
        return drawn;
    qWarning().noquote() << QStringLiteral("%1 is drawn with its picture as the card showed it, at "
                                           "the screen's resolution: %2: %3")
                                .arg(row.heading.text,
                                     DiagnosticText::oneLine(QDir::toNativeSeparators(card.path)),
                                     DiagnosticText::oneLine(
                                         drawn.failure ? drawn.failure->diagnostic() : QString()));
    return asShown(card);
}

} // namespace

CardPainter::CardPainter(const CardContent &content, const QImage &background)
    : m_content(content), m_background(background)
{}

QImage CardPainter::loadBackground()
{
    return QImage(QStringLiteral(":/template/Veltra_menu_A4_template.png"));
}

void CardPainter::paint(QPainter &painter, const QRectF &page, qreal dpi) const
{
    const CardPageLayout layout(m_content.width, m_content.columnHeight);
    const QSizeF card = layout.cardSize();
    if (card.isEmpty())
        return;
    const qreal scale = layout.scaleOnto(page);
    // Picture pixels per card pixel: the device's own resolution, or 300 dpi
    // of the printed size where the device is finer.
    const qreal pictureRatio = dpi > maxPictureDpi ? scale * maxPictureDpi / dpi : scale;

    painter.save();
    painter.setTransform(layout.toPage(page), true);
    painter.setClipRect(QRectF(QPointF(), card), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The template at its own resolution, covering the card; its fine lines
    // stay unblurred by JPEG compression.
    if (m_background.isNull()) {
        painter.fillRect(QRectF(QPointF(), card), Qt::white);
    } else {
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(layout.templateRect(m_background.size()), m_background);
    }

    const qreal columnTop = layout.columnTop();
    for (const CardContent::Row &row : m_content.rows) {
        painter.save();
        painter.translate(0, columnTop + row.top);
        paintRow(painter, row, pictureRatio);
        painter.restore();
    }
    painter.restore();
}

void CardPainter::paintRow(QPainter &painter, const CardContent::Row &row, qreal pictureRatio) const
{
    painter.fillRect(QRectF(0, 0, m_content.width, row.height), Qt::white);

    const PictureLoader::Picture picture = pictureToDraw(row, pictureRatio);
    if (!picture.isNull()) {
        const QRectF area = row.imageArea;
        const QSizeF size = picture.size;
        const QRectF target(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2, size.width(),
                            size.height());
        // Photos may be stored as JPEG again, anything else (drawings,
        // screenshots) without loss.
        painter.setRenderHint(QPainter::LosslessImageRendering, picture.format != "jpeg");
        painter.drawImage(target, picture.image);
    }

    const CardContent::Heading &heading = row.heading;
    painter.setFont(heading.font);
    painter.setPen(heading.colour);
    painter.drawText(heading.rect, int(heading.alignment), heading.text);

    paintField(painter, row.field);
}

// The field as the editor shows it: its text laid out block by block in the
// field's font and wrap mode, from its first visible line; or, while empty,
// its hint in the hint colour.
void CardPainter::paintField(QPainter &painter, const CardContent::TextField &field)
{
    painter.save();
    painter.setClipRect(field.rect, Qt::IntersectClip);
    painter.translate(field.rect.topLeft());
    const qreal margin = field.documentMargin;

    if (field.text.isEmpty()) {
        if (!field.hint.isEmpty()) {
            painter.setFont(field.font);
            painter.setPen(field.hintColour);
            const QRectF textRect(margin, margin, field.rect.width() - margin,
                                  field.rect.height() - margin);
            painter.drawText(textRect, Qt::AlignTop | Qt::TextWordWrap, field.hint);
        }
        painter.restore();
        return;
    }

    // One layout per paragraph, its lines stacked as the editor stacks them.
    // Only the lines the field shows whole are drawn: text scrolled away
    // stays out of the page (a PDF would carry it, hidden but searchable),
    // and the layout stops at the first line that does not fit.
    const qreal lineWidth = field.rect.width() - 2 * margin;
    painter.setPen(field.textColour);
    qreal y = 0;
    int lineIndex = 0;
    qreal shift = margin; // unscrolled, the text starts one document margin down
    bool below = false;
    for (const QString &paragraph : field.text.split(u'\n')) {
        QTextLayout layout(paragraph, field.font);
        layout.setTextOption(field.option);
        layout.beginLayout();
        int firstShown = -1;
        int shown = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(margin, y));
            // Scrolled, the first visible line stands at the top.
            if (lineIndex == field.topLine && lineIndex > 0)
                shift = -y;
            const qreal top = y + shift;
            y += line.height();
            if (lineIndex++ < field.topLine || top + line.height() <= 0)
                continue;
            // As in the field: only a line whose text ends above the bottom.
            if (top + line.naturalTextRect().height() >= field.rect.height()) {
                below = true;
                break;
            }
            if (firstShown < 0)
                firstShown = line.lineNumber();
            ++shown;
        }
        layout.endLayout();
        for (int i = 0; i < shown; ++i)
            layout.lineAt(firstShown + i).draw(&painter, QPointF(0, shift));
        if (below)
            break;
    }
    painter.restore();
}
