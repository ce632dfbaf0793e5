/*
 * Builds failures and turns caught exceptions into them. The methods that change the wording
 * return a new object and leave their own untouched, so one failure can be reworded or given
 * context repeatedly.
 */
#include "platform/diagnostics/Failure.h"

#include "platform/diagnostics/DiagnosticText.h"

#include <QDebug>

// m_utf8 is made from the member, as the parameter has been moved from by then; m_diagnostic must
// therefore stay declared before it.
Failure::Failure(QString whatFailed, QString reason, QString diagnostic)
    : m_whatFailed(std::move(whatFailed)), m_reason(std::move(reason)),
      m_diagnostic(std::move(diagnostic)), m_utf8(m_diagnostic.toUtf8())
{}

Failure Failure::toldAs(QString whatFailed, QString reason) const
{
    return Failure(std::move(whatFailed), reason.isEmpty() ? m_reason : std::move(reason),
                   m_diagnostic);
}

Failure Failure::within(const QString &context) const
{
    // Contexts stack outwards: "x" within "b", then within "a", reads "a: b: x".
    return Failure(m_whatFailed, m_reason, QStringLiteral("%1: %2").arg(context, m_diagnostic));
}

void Failure::report() const
{
    qWarning().noquote() << DiagnosticText::oneLine(m_diagnostic);
}

Failure Failure::from(const std::exception &exception)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&exception))
        return *failure;
    return Failure(QString::fromUtf8(exception.what()));
}

Failure Failure::from(const std::exception_ptr &exception)
{
    // The pointer must hold an exception: rethrowing a null one is undefined.
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception &thrown) {
        return from(thrown);
    } catch (...) {
        return Failure(QStringLiteral("an unknown failure"));
    }
}
