#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextOption>

class MyHomePageState;

// What the card shows, read from the page on the UI thread: the card's
// width, and per slot row where its parts stand and what they hold. It is a
// plain value, so the card can be painted from it on any thread.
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

    struct Row
    {
        qreal top = 0; // from the top of the slot column
        qreal height = 0;
        QRectF imageArea; // in row coordinates
        QString picturePath; // the source file, or the placeholder's resource
        Heading heading;
        TextField field;
    };

    qreal width = 0;
    QList<Row> rows;

    // The page's card as it stands now; the pictures come from the state's
    // image paths, everything else from the row widgets.
    static CardContent fromPage(const MyHomePageState &state);
};
