#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tamiro {

// Fills the process-wide current version ("1.0.2+63") from the package information. Start-up
// awaits it before the user interface starts; a failure leaves the version unknown and is not
// reported.
QCoro::Task<> initCurrentVersionCache();

// The running client's version and build number joined by "+"; none until
// initCurrentVersionCache() has filled it, or when the package information could not be read.
std::optional<QString> currentVersionCache();

} // namespace tamiro
