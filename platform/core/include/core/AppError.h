#pragma once

#include <QString>

#include <stdexcept>

namespace core {

// The application's own user-facing error: a message in the system's language that a handler
// raises to stop an operation at that point.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, QString details = {});
    const QString& message() const { return m_message; }
    // The technical text behind the message (the database's own words, say), for a person who
    // needs it; empty when the message says it all.
    const QString& details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

} // namespace core
