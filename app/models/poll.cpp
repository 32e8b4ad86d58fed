/*
 * Builds a Poll from its JSON map and gives its closing time and tally in forms that properties
 * can hold. Poll::fromJson reads the plain fields leniently, turns the options into texts and
 * hands the tally to readTally, which accepts a list or a map and passes each entry to putEntry.
 * Tally keys refer to option positions, so odd options are converted to text, not dropped.
 */
#include "models/poll.h"

#include "models/json_fields.h"

#include <QJsonDocument>
#include <QLocale>

namespace tamiro {

namespace {

// The text form of any JSON value, for poll options that the service sent as non-text.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // 42.0 counts as an integer and gives "42"; 3.9 takes the shortest form that reads back to
        // the same double, "3.9".
        if (isJsonInteger(value))
            return QString::number(value.toInteger());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// Adds one option's votes; a negative index or a value that is not a map adds nothing. insert
// replaces an earlier entry with the same index, so of the map keys "+1" and "1" only one entry is
// left.
void putEntry(QMap<qint64, PollOption> &tally, qint64 index, const QJsonValue &value)
{
    if (index < 0)
        return;
    const std::optional<QJsonObject> entry = asMap(value);
    if (!entry)
        return;
    QList<qint64> userIds;
    const QJsonValue ids = entry->value(QLatin1StringView("user_ids"));
    if (ids.isArray()) {
        const QJsonArray list = ids.toArray();
        userIds.reserve(list.size());
        // An unreadable id becomes 0 instead of being dropped, so the list stays as long as the
        // one sent.
        for (const QJsonValue &id : list)
            userIds.append(parseInt(id).value_or(0));
    }
    tally.insert(index, PollOption(parseInt(entry->value(QLatin1StringView("count"))).value_or(0),
                                   std::move(userIds)));
}

QMap<qint64, PollOption> readTally(const QJsonValue &value)
{
    QMap<qint64, PollOption> tally;
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        // A skipped element still uses up its position: [null, {"count": 2}] gives one entry,
        // under index 1.
        for (qsizetype i = 0; i < list.size(); ++i)
            putEntry(tally, i, list.at(i));
    } else if (value.isObject()) {
        const QJsonObject map = value.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (const std::optional<qint64> index = parseIntegerText(it.key()))
                putEntry(tally, *index, it.value());
        }
    }
    return tally;
}

} // namespace

Poll Poll::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Poll poll;
    poll.m_id = parseInt(at(json, "id")).value_or(0);
    poll.m_question = textOr(json, "Poll", "question", QString());
    const QJsonValue options = at(json, "options");
    if (options.isArray()) {
        const QJsonArray list = options.toArray();
        poll.m_options.reserve(list.size());
        for (const QJsonValue &option : list)
            poll.m_options.append(textForm(option));
    }
    poll.m_multiple = parseBool(at(json, "multiple"));
    poll.m_closesAt = parseDateTimeAsWritten(at(json, "closes_at"));
    poll.m_tally = readTally(at(json, "tally"));
    return poll;
}

PollOption Poll::optionTally(qint64 index) const
{
    return m_tally.value(index);
}

Poll Poll::withTally(QMap<qint64, PollOption> tally) const
{
    Poll poll = *this;
    poll.m_tally = std::move(tally);
    return poll;
}

QVariant Poll::closesAtValue() const
{
    return fields::variantOf(closesAt());
}

QVariantMap Poll::tallyValue() const
{
    // Keys sort as text here, so "10" comes before "2", unlike in m_tally.
    QVariantMap map;
    for (auto it = m_tally.constBegin(); it != m_tally.constEnd(); ++it)
        map.insert(QString::number(it.key()), QVariant::fromValue(it.value()));
    return map;
}

} // namespace tamiro
