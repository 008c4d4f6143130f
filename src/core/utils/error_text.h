#pragma once

#include <QString>
#include <exception>

// The text of a failure: an exception's own message (the user's text for ApiException and
// PrintException, whose what() carries it), else `unknown`.
QString errorText(const std::exception_ptr& error, const QString& unknown);
