#pragma once

#include <QMimeData>
#include <QString>

// The clipboard's data as fetched from the program that holds it, format by
// format as they are asked for, on the thread that asks. Besides the bytes
// it says why a format came without them.
class ClipboardData : public QMimeData
{
    Q_OBJECT
public:
    // Why a format's bytes were not handed over.
    struct Shortfall
    {
        // More bytes were offered than are taken; atLeast is what is known
        // of their number (announced or received so far).
        bool tooLarge = false;
        qint64 atLeast = 0;
        // Otherwise: the owner's refusal, silence or stall, in words for a
        // diagnostic line; "" when nothing stood in the way.
        QString reason;
    };

    // Why format, when it has been asked for, came without bytes.
    virtual Shortfall shortfall(const QString &format) const = 0;
};
