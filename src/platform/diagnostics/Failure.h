#pragma once

#include <QException>
#include <QString>

// A failure carried through a QFuture chain; its text is what the handler
// at the end of the chain writes to the diagnostic output.
class Failure : public QException
{
public:
    explicit Failure(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    void raise() const override { throw *this; }
    Failure *clone() const override { return new Failure(*this); }

private:
    QString m_text;
    QByteArray m_utf8;
};
