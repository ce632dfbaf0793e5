#pragma once

#include "platform/clipboard/ClipboardData.h"
#include "platform/clipboard/X11SelectionTransfer.h"

#include <QHash>

// The X11 clipboard's data over a transfer of its own: its formats asked for
// once, when made, and each format's bytes when first read, at most maxBytes
// of them. Targets named like MIME types keep their names; the X11 text
// targets (UTF8_STRING, STRING, TEXT) are "text/plain". Use it on the
// thread that made it.
class X11ClipboardData : public ClipboardData
{
    Q_OBJECT
public:
    explicit X11ClipboardData(qint64 maxBytes,
                              int answerMs = X11SelectionTransfer::defaultAnswerMs);

    QStringList formats() const override;
    bool hasFormat(const QString &format) const override;
    Shortfall shortfall(const QString &format) const override;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override;

private:
    qint64 m_maxBytes;
    mutable X11SelectionTransfer m_transfer;
    QStringList m_formats;
    QHash<QString, QByteArray> m_targetOf; // format → the owner's target
    QString m_noFormats;                   // why there are none
    mutable QHash<QString, X11SelectionTransfer::Fetched> m_fetched;
};
