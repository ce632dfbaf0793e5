/*
 * Presents an X11 selection as Qt MIME data. The constructor asks the owner for its targets and
 * maps them to formats; retrieveData() then fetches a format on first use and keeps the outcome,
 * which shortfall() reports from.
 */
#include "platform/clipboard/X11ClipboardData.h"

X11ClipboardData::X11ClipboardData(qint64 maxBytes, int answerMs)
    : m_maxBytes(maxBytes), m_transfer(answerMs)
{
    const QLatin1String plainText("text/plain");
    const QStringList targets = m_transfer.targets(&m_noFormats);
    for (const QString &target : targets) {
        const bool isText = target == u"UTF8_STRING" || target == u"STRING" || target == u"TEXT";
        const QString format = isText ? QString(plainText) : target;
        // The rest (TARGETS, TIMESTAMP, MULTIPLE, ...) are the protocol's own.
        if (!isText && !target.contains(QLatin1Char('/')))
            continue;
        // Several targets can share one format: STRING, UTF8_STRING and image/png give text/plain
        // and image/png, with text/plain fetched as UTF8_STRING.
        if (!m_formats.contains(format))
            m_formats << format;
        // UTF-8 text first, whatever the order offered.
        if (!m_targetOf.contains(format) || target == u"UTF8_STRING")
            m_targetOf.insert(format, target.toLatin1());
    }
}

QStringList X11ClipboardData::formats() const
{
    return m_formats;
}

bool X11ClipboardData::hasFormat(const QString &format) const
{
    return m_formats.contains(format);
}

ClipboardData::Shortfall X11ClipboardData::shortfall(const QString &format) const
{
    // With no formats at all, the reason lies with the target list, not with the format asked for.
    if (m_formats.isEmpty())
        return {false, 0, m_noFormats};
    return m_fetched.value(format).shortfall;
}

QVariant X11ClipboardData::retrieveData(const QString &format, QMetaType type) const
{
    Q_UNUSED(type);
    const auto target = m_targetOf.constFind(format);
    if (target == m_targetOf.cend())
        return {};
    // Failed fetches are kept too, so a second read does not wait for a silent owner again.
    auto fetched = m_fetched.find(format);
    if (fetched == m_fetched.end())
        fetched = m_fetched.insert(format, m_transfer.fetch(*target, m_maxBytes));
    return fetched->bytes;
}
