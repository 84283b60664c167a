/*
 * Formats an error as "message [code]", or empty when there is no error.
 */
#include "data/engine/Zeb_DbError.h"

QString EDatabaseError::text() const
{
    if (!isError())
        return QString();
    return QStringLiteral("%1 [%2]").arg(message_).arg(code_);
}
