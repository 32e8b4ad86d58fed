#pragma once

#include "screens/chat/message_composer_state.h"

namespace tamiro {

class ProviderContainer;

// The composer's hooks as the running application wires them: the signed-in user and
// do-not-disturb through the sign-in state and the tenant service, typing through the
// realtime client, activity through the idle detector. `send` is the conversation's send
// action. Services are read when used, so a new sign-in is picked up.
MessageComposerState::Hooks composerHooks(ProviderContainer &container,
                                          std::function<QCoro::Task<>(QString, QStringList)> send);

} // namespace tamiro
