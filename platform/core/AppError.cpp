/*
 * Holds the message twice: as UTF-8 text for what(), and as a QString.
 */
#include "core/AppError.h"

namespace core {

AppError::AppError(const QString& message, QString details)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_details(std::move(details)) {}

} // namespace core
