/*
 * Works out the label and the sizes of an avatar from its name and diameter, without keeping
 * state.
 */
#include "avatar_style.h"

#include <QtMath>

namespace tamiro {

QString AvatarStyle::labelText(const QString &name, const QString &fixedLabel)
{
    if (!fixedLabel.isEmpty())
        return fixedLabel;
    if (name.isEmpty())
        return QStringLiteral("?");
    // An emoji can take two UTF-16 units; cutting between them would leave half a character.
    const int length =
        (name.size() > 1 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate()) ? 2 : 1;
    return name.left(length);
}

qreal AvatarStyle::labelPixelSize(qreal diameter, bool fixedLabel)
{
    return diameter * (fixedLabel ? 0.55 : 0.42);
}

qreal AvatarStyle::statusDotSize(qreal diameter)
{
    // A diameter of 40 gives 12.8; 24 gives 7.68, raised to 9.
    return qBound(9.0, diameter * 0.32, 14.0);
}

qreal AvatarStyle::statusRingWidth(qreal diameter)
{
    return diameter <= 24 ? 1.5 : 2.0;
}

} // namespace tamiro
