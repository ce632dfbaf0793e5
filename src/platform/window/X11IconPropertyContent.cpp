/*
 * Packs the pictures into one list of 32-bit words: a first pass adds up the size so that memory
 * is reserved once, a second converts and copies each picture. A 16 by 16 picture takes 2 + 256 =
 * 258 words.
 */
#include "platform/window/X11IconProperty.h"

#include <cstring>

namespace X11IconProperty {

QList<quint32> content(const QList<QImage> &pictures)
{
    qsizetype total = 0;
    for (const QImage &picture : pictures) {
        if (!picture.isNull())
            total += 2 + qsizetype(picture.width()) * picture.height();
    }
    QList<quint32> values;
    values.reserve(total);
    for (const QImage &picture : pictures) {
        if (picture.isNull())
            continue;
        // QImage keeps ARGB32 pixels as 0xAARRGGBB words, as the property
        // wants them.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        values.append(quint32(argb.width()));
        values.append(quint32(argb.height()));
        // Four bytes per pixel, counted from the width, so each copy takes one row's pixels
        // exactly.
        const qsizetype rowBytes = qsizetype(argb.width()) * 4;
        qsizetype at = values.size();
        values.resize(at + qsizetype(argb.width()) * argb.height());
        for (int y = 0; y < argb.height(); ++y, at += argb.width())
            std::memcpy(values.data() + at, argb.constScanLine(y), size_t(rowBytes));
    }
    return values;
}

} // namespace X11IconProperty
