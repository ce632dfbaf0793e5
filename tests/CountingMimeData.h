#pragma once

#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Clipboard data that counts how it is read, as the clipboard of another
// program would be: on X11 every look at the formats and every fetch of a
// format is a round trip to that program, and one that never answers costs
// a 5 s wait each time. With no formats at all it is what Qt hands over when
// the owner does not answer; with formats but no data, an owner that
// answers what it offers but then not with the data itself.
class CountingMimeData : public QMimeData
{
public:
    CountingMimeData(QStringList offered, QVariantMap held)
        : m_offered(std::move(offered)), m_held(std::move(held))
    {}

    QStringList formats() const override
    {
        ++formatLooks;
        return m_offered;
    }

    mutable int formatLooks = 0;
    mutable QStringList fetched;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        fetched << format;
        const QVariant held = m_held.value(format);
        if (!held.isValid() || held.metaType() == type || !held.canConvert(type))
            return held;
        QVariant converted = held;
        converted.convert(type);
        return converted;
    }

private:
    QStringList m_offered;
    QVariantMap m_held;
};
