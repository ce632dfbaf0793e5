#pragma once

#include "platform/diagnostics/Failure.h"

#include <optional>
#include <utility>
#include <variant>

// The outcome of synchronous work: a value, or the Failure that stood in
// its way. Result<void> holds only the failure, if any.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_outcome(std::move(value)) {}
    Result(Failure failure) : m_outcome(std::move(failure)) {}

    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T &value() const & { return std::get<0>(m_outcome); }
    T &&value() && { return std::get<0>(std::move(m_outcome)); }
    // Only when !ok().
    const Failure &failure() const { return std::get<1>(m_outcome); }

    // The value, or the failure thrown (for work whose future carries it).
    T valueOrThrow() &&
    {
        if (!ok())
            throw failure();
        return std::get<0>(std::move(m_outcome));
    }

private:
    std::variant<T, Failure> m_outcome;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *m_failure; }
    void orThrow() const
    {
        if (m_failure)
            throw *m_failure;
    }

private:
    std::optional<Failure> m_failure;
};
