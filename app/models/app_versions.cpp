/*
 * Reads the announced releases per platform and compares version texts by folding each into one
 * 64-bit number. Parsing and folding both go through the saturating helpers, so huge input ends at
 * the maximum and keeps comparing as large.
 */
#include "models/app_versions.h"

#include "models/json_fields.h"

#include <limits>

namespace tamiro {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// Returns the maximum on any overflow, which is right only for operands that are not negative, as
// here.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return qAddOverflow(a, b, &sum) ? kMax : sum;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 product = 0;
    return qMulOverflow(a, b, &product) ? kMax : product;
}

// Reads the ASCII digits at `pos` (at least one), advancing `pos`. Digits beyond 64 bits
// saturate, so an absurd version counts as the newest rather than wrapping around.
std::optional<qint64> readDigits(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = saturatingAdd(saturatingMul(value, 10), text[pos].unicode() - u'0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

} // namespace

AppVersions AppVersions::fromJson(const QJsonObject &json)
{
    AppVersions versions;
    for (const char *platform : {"macos", "ios", "android", "windows"}) {
        const QJsonValue value = json.value(QLatin1StringView(platform));
        // A platform that is absent or not an object is skipped without an error.
        if (!value.isObject())
            continue;
        AppVersionInfo info = AppVersionInfo::fromJson(value.toObject());
        if (qstrcmp(platform, "windows") == 0)
            versions.m_windows = std::move(info);
    }
    return versions;
}

qint64 AppVersions::versionNumber(QStringView text)
{
    qsizetype pos = 0;
    qint64 parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // Each part after the first needs its dot, so "1.2" yields 0 as a whole rather than
            // 1.2.0.
            if (pos >= text.size() || text[pos] != u'.')
                return 0;
            ++pos;
        }
        const std::optional<qint64> part = readDigits(text, pos);
        if (!part)
            return 0;
        parts[i] = *part;
    }
    qint64 build = 0;
    // The build is optional: "1.2.3+" and "1.2.3-beta+5" both keep build 0, the latter because "+"
    // must follow the patch directly.
    if (pos < text.size() && text[pos] == u'+') {
        qsizetype afterPlus = pos + 1;
        if (const std::optional<qint64> digits = readDigits(text, afterPlus))
            build = *digits;
    }
    // "1.2.3+45" becomes 1002003045. Minor, patch and build have three decimal digits each, so the
    // order holds while they stay below 1000.
    qint64 number = saturatingMul(parts[0], 1'000'000'000);
    number = saturatingAdd(number, saturatingMul(parts[1], 1'000'000));
    number = saturatingAdd(number, saturatingMul(parts[2], 1'000));
    return saturatingAdd(number, build);
}

int AppVersions::compare(QStringView a, QStringView b)
{
    const qint64 left = versionNumber(a);
    const qint64 right = versionNumber(b);
    // Compares instead of subtracting, as a 64-bit difference would not fit the int result. Two
    // saturated versions count as equal.
    return left < right ? -1 : (left > right ? 1 : 0);
}

QVariant AppVersions::windowsValue() const
{
    return fields::variantOf(m_windows);
}

} // namespace tamiro
