#pragma once

#include <QByteArray>
#include <QImage>

// One export's picture of the card area: the rendered image (with the device
// pixel ratio it was rendered at) and its PNG encoding.
struct CapturedCard
{
    QImage image;
    QByteArray png;
};
