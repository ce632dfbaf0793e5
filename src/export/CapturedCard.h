#pragma once

#include "export/CardContent.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>

// One export's picture of the card area: the rendered image (with the device
// pixel ratio it was rendered at), its PNG encoding, which may still be
// under way on a worker (it fails with a Failure when the picture cannot be
// encoded), and the card's content at that same moment, from which its PDF
// and print are made (empty when the capture was given no way to take it).
struct CapturedCard
{
    QImage image;
    QFuture<QByteArray> png;
    CardContent content;
};
