// Feeds arbitrary bytes through the JSON decoder and every record reader, and arbitrary texts
// through the version comparison. A reader may reject input only with JsonReadError; anything
// else (a crash, another exception, a sanitizer report, a hang) is a finding. The bytes are
// also read as a page straight from the bytes, which must agree with the decoded page.

#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/chat_task.h"
#include "models/json_read_error.h"
#include "models/message_page.h"
#include "models/message_search_results.h"
#include "models/notification_settings.h"
#include "models/parse.h"
#include "models/room_detail.h"
#include "models/task_query.h"
#include "models/tenant.h"
#include "models/webhook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace tamiro;

namespace {

template <typename Read> void readOrReject(Read read)
{
    try {
        read();
    } catch (const JsonReadError &) {
        // A malformed record is an expected outcome.
    }
}

// Reads one map as every record. The records also touch their derived values, so getters
// run on whatever the readers accepted.
void readEveryRecord(const QJsonObject &map)
{
    readOrReject([&] { return AppUser::fromJson(map).isInDnd(); });
    readOrReject([&] { return Tenant::fromJson(map).unreadCount(); });
    readOrReject([&] {
        const AppVersions versions = AppVersions::fromJson(map);
        if (versions.windows())
            return AppVersions::compare(versions.windows()->latest(),
                                        versions.windows()->minimum());
        return 0;
    });
    readOrReject([&] { return AppVersionInfo::fromJson(map).latest(); });
    readOrReject([&] {
        const Room room = Room::fromJson(map);
        return room.displayName().size() + room.isMuted() + room.isDmFamily();
    });
    readOrReject([&] { return RoomUser::fromJson(map).name(); });
    readOrReject([&] { return RoomDetail::fromJson(map).room().displayName(); });
    readOrReject([&] { return RoomMember::fromJson(map).role(); });
    readOrReject([&] {
        const ChatMessage message = ChatMessage::fromJson(map);
        const ChatMessage copy = message.copyWith({.reactionSummary = message.reactionSummary(),
                                                   .pinnedBy = message.userId(),
                                                   .clearPin = message.isSystem()});
        qsizetype n = copy.mentions().size();
        for (const MessageAttachment &attachment : copy.attachments())
            n += attachment.isImage();
        if (copy.poll())
            n += copy.poll()->optionTally(0).count();
        return n;
    });
    readOrReject([&] { return MessageUser::fromJson(map).isBot(); });
    readOrReject([&] { return QuotedMessage::fromJson(map).body(); });
    readOrReject([&] { return MessageAttachment::fromJson(map).isImage(); });
    readOrReject([&] { return LinkPreview::fromJson(map).hasContent(); });
    readOrReject([&] { return ReactionSummary::fromJson(map).count(); });
    readOrReject([&] { return Poll::fromJson(map).tally().size(); });
    readOrReject([&] { return MessagePage::fromJson(map).messages().size(); });
    readOrReject([&] { return ChatTask::fromJson(map).isDone(); });
    readOrReject([&] { return TaskUser::fromJson(map).name(); });
    readOrReject([&] { return MessageSearchResults::fromJson(map).hits().size(); });
    readOrReject([&] { return Webhook::fromJson(map).lastUsedAt().has_value(); });
    readOrReject(
        [&] { return NotificationSettings::fromJson(map).value(QStringLiteral("sound")); });
}

void readValue(const QJsonValue &value)
{
    parseInt(value);
    parseBool(value);
    parseDateTime(value);
    parseDateTimeAsWritten(value);
    asMap(value);
    asListOfMap(value);
}

// A page read straight from the bytes against the page read from the decoded bytes (decoded as
// ApiClient decodes an answer). The direct reader is the stricter one: whatever it accepts must
// decode, into the same page or the same error.
void comparePageReaders(const QByteArray &bytes)
{
    std::optional<MessagePage> direct;
    QByteArray directError;
    try {
        direct = MessagePage::fromJsonBytes(bytes);
        if (!direct)
            return;
    } catch (const JsonReadError &error) {
        directError = error.what();
    }
    QJsonParseError parseError;
    const QJsonArray decoded = QJsonDocument::fromJson("[" + bytes + "]", &parseError).array();
    if (parseError.error != QJsonParseError::NoError || decoded.size() != 1 ||
        !decoded.first().isObject())
        __builtin_trap(); // the direct reader accepted what the decoder refuses
    try {
        const MessagePage page = MessagePage::fromJson(decoded.first().toObject());
        if (!directError.isEmpty() || page != *direct)
            __builtin_trap();
    } catch (const JsonReadError &error) {
        if (directError != error.what())
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // The version comparison on arbitrary text: split the input in two at the first newline.
    const qsizetype newline = bytes.indexOf('\n');
    const QString a = QString::fromUtf8(bytes.left(newline < 0 ? bytes.size() : newline));
    const QString b = newline < 0 ? QString() : QString::fromUtf8(bytes.mid(newline + 1));
    const int ab = AppVersions::compare(a, b);
    const int ba = AppVersions::compare(b, a);
    if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0))
        __builtin_trap(); // the comparison must be antisymmetric
    (void)qHash(TaskQuery(a.size(), b));

    comparePageReaders(bytes);

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        readEveryRecord(object);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            readValue(it.value());
    } else if (document.isArray()) {
        const QJsonArray array = document.array();
        for (const QJsonValue &element : array) {
            readValue(element);
            if (element.isObject())
                readEveryRecord(element.toObject());
        }
    }
    return 0;
}
