#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tamiro {

// Turns a failed sign-in into the message under the sign-in button, or none when the user
// cancelled. Writes the "[Login]" diagnostic line for the failure.
std::optional<QString> loginFailureMessage(std::exception_ptr error);

} // namespace tamiro
