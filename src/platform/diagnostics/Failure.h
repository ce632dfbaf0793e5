#pragma once

#include <QException>
#include <QString>
#include <exception>

// Something the program could not do: what did not happen, in the owner's
// words ("Niet opgeslagen: menu.png"), why, in plain Dutch ("De schijf is
// vol."), and the diagnostic text, one line for the developer's output.
// Failures the owner is not told of on screen have only the diagnostic text.
// Futures carry it as an exception; synchronous code returns it in a Result.
class Failure : public QException
{
public:
    // A failure written to the diagnostic output only.
    explicit Failure(QString diagnostic) : Failure({}, {}, std::move(diagnostic)) {}
    // A failure the owner is told of too.
    Failure(QString whatFailed, QString reason, QString diagnostic);

    // What did not happen, for the owner; "" when the owner is not told.
    const QString &whatFailed() const { return m_whatFailed; }
    // Why, for the owner: a short sentence in Dutch; may be "".
    const QString &reason() const { return m_reason; }
    // The text of the diagnostic line.
    const QString &diagnostic() const { return m_diagnostic; }
    bool isForOwner() const { return !m_whatFailed.isEmpty(); }

    // The same failure, told to the owner as whatFailed; its reason stays
    // unless one is given.
    Failure toldAs(QString whatFailed, QString reason = {}) const;

    // The same failure, its diagnostic text behind "<context>: ".
    Failure within(const QString &context) const;

    // Writes the diagnostic line: one line, control characters escaped.
    void report() const;

    // The failure an exception stands for: the Failure itself, or one with
    // the exception's text for the diagnostic output.
    static Failure from(const std::exception &exception);
    static Failure from(const std::exception_ptr &exception);

    const char *what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    Failure *clone() const override { return new Failure(*this); }

private:
    QString m_whatFailed;
    QString m_reason;
    QString m_diagnostic;
    QByteArray m_utf8;
};
