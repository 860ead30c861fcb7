#include "core/AppError.h"

namespace core {

AppError::AppError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

} // namespace core
