#pragma once

#include "export/CardContent.h"

#include <QByteArray>
#include <QImage>

// One export's picture of the card area: the rendered image (with the device
// pixel ratio it was rendered at), its PNG encoding, and the card's content
// at that same moment, from which its PDF and print are made (empty when
// the capture was given no way to take it).
struct CapturedCard
{
    QImage image;
    QByteArray png;
    CardContent content;
};
