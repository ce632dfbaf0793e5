#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextOption>

// What the card shows: the card's width, the height of its slot column, and
// per slot row where its parts stand and what they hold, the pictures as
// shown included. The page makes it when the card is captured; it is a
// plain value, so the card can be painted from it on any thread, and it
// keeps what the card showed whatever the page does afterwards.
struct CardContent
{
    struct Heading
    {
        QString text;
        QFont font;
        QColor colour;
        QRectF rect; // in row coordinates
        Qt::Alignment alignment;
    };

    struct TextField
    {
        QString text;
        QString hint;
        QFont font;
        QColor textColour;
        QColor hintColour;
        QRectF rect; // the visible part (viewport), in row coordinates
        qreal documentMargin = 0;
        QTextOption option;
        int topLine = 0; // first visible line when the field is scrolled
    };

    // A slot's picture as the card showed it, and the file it was read
    // from as it was then, so that a PDF can read that file again at its
    // full resolution while it is still the same file.
    struct Picture
    {
        QString path;         // the source file, or the placeholder's resource
        qint64 fileSize = -1; // the file's size and time when it was read;
        QDateTime modified;   // -1: nothing was read (nothing shown)
        QByteArray format;    // "jpeg", "png", ... as read
        QImage shown;         // as decoded for the screen; null: nothing shown
        QSizeF size;          // its logical size, centred in the image area
    };

    struct Row
    {
        qreal top = 0; // from the top of the slot column
        qreal height = 0;
        QRectF imageArea; // in row coordinates
        Picture picture;
        Heading heading;
        TextField field;
    };

    qreal width = 0;
    qreal columnHeight = 0; // the slot column, centred vertically on the card
    QList<Row> rows;
};
