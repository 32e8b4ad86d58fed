#include "platform/push_platform.h"

#include "services/api_error.h"

namespace tamiro {

namespace {
class UnconfiguredPushPlatform final : public PushPlatform {
public:
    PushMessaging &messaging() override
    {
        throw PlatformError(QStringLiteral("no-app"),
                            QStringLiteral("No push application has been created on this "
                                           "platform"));
    }
};
} // namespace

std::unique_ptr<PushPlatform> PushPlatform::createDefault()
{
    return std::make_unique<UnconfiguredPushPlatform>();
}

} // namespace tamiro
