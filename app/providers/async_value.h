#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tamiro {

// The value of an asynchronous cell: loading, data or error. Loading and error carry the
// previous data along (when there was any), so a list that is fetched again keeps showing
// its old rows instead of blinking empty.
template <class T> class AsyncValue {
public:
    enum class Status { Loading, Data, Error };

    AsyncValue() = default; // loading, no previous data

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_status = Status::Data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error, QString errorText)
    {
        AsyncValue v;
        v.m_status = Status::Error;
        v.m_error = std::move(error);
        v.m_errorText = std::move(errorText);
        return v;
    }

    // This loading or error value carrying the data (and, for loading, the error) of
    // `previous`. A data value is returned unchanged.
    AsyncValue withPrevious(const AsyncValue &previous) const
    {
        AsyncValue v = *this;
        if (m_status == Status::Data)
            return v;
        v.m_value = previous.m_value;
        if (m_status == Status::Loading && !v.m_error) {
            v.m_error = previous.m_error;
            v.m_errorText = previous.m_errorText;
        }
        return v;
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasError() const { return m_status == Status::Error; }
    bool hasData() const { return m_status == Status::Data; }
    // True while fetching again with the previous data still at hand.
    bool isReloading() const { return m_status == Status::Loading && m_value.has_value(); }

    // The data, or the previous data while loading or after an error; none when there
    // never was any.
    bool hasValue() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    // The failure of an error value (also kept on a loading value that follows an error).
    std::exception_ptr error() const { return m_error; }
    QString errorText() const { return m_errorText; }

    // Rethrows the failure of an error value; returns the data otherwise (throws
    // std::logic_error while loading without data).
    const T &requireValue() const
    {
        if (m_status == Status::Error && m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw std::logic_error("value not available while loading");
        return *m_value;
    }

    friend bool operator==(const AsyncValue &a,
                           const AsyncValue &b) requires std::equality_comparable<T>
    {
        return a.m_status == b.m_status && a.m_value == b.m_value && a.m_error == b.m_error;
    }

private:
    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_errorText;
};

} // namespace tamiro
