#pragma once

// The texts that tell the user about the connection to the service, in one place.

#include <QString>
#include <QUrl>

namespace tamiro::connection_text {

// The strip at the top of the page while the realtime connection has been lost for a while.
QString lostBanner();

// The sign-in screen's message when the service did not answer the check of the stored
// sign-in; names the service's address (its origin) so that a wrong or unreachable address
// shows.
QString serviceUnreachable(const QUrl &service);
// Its button, and the button while a check runs.
QString retryButton();
QString retrying();

} // namespace tamiro::connection_text
