#pragma once

#include <QImage>
#include <QSize>

// A region that makes part of its capture ahead of time, off the UI thread:
// the capture asks it to prepare when the print button is pressed, and
// renders it through renderPrepared() after the wait before a capture, so the
// render on the UI thread paints only what is left.
class PreparedCapture
{
public:
    virtual ~PreparedCapture() = default;

    // A capture of pixels at device pixel ratio ratio is coming.
    virtual void prepareCapture(QSize pixels, qreal ratio) = 0;

    // The region rendered at ratio into an image of pixels that it prepared,
    // with exactly the pixels a plain render into a fresh image gives; a null
    // image when nothing was prepared for that size (the caller renders
    // plainly then).
    virtual QImage renderPrepared(QSize pixels, qreal ratio) = 0;
};
