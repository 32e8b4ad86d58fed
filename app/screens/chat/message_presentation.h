#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tamiro {

// What a message shows wherever it is drawn (the timeline, the pinned list, search rows): the
// parts that follow the message itself and the presenter's context (own id, member names,
// attachment URLs), never where it stands in a list. Lists and maps are what the QML views
// take: see MessagePresenter for their keys.
struct MessagePresentation {
    QString bodyHtml;
    // The body as plain text when it has no markup at all, so views can skip rich text for
    // it; empty otherwise (bodyHtml then says how it looks).
    QString bodyPlain;
    QString authorName;
    QString avatarUrl;
    QString stampText;
    QVariantList reactions;
    QVariantList attachments;
    QVariantList linkPreviews;
    QVariant poll;  // a map, or null without a poll
    QVariant quote; // a map, or null without a quoted message

    friend bool operator==(const MessagePresentation &, const MessagePresentation &) = default;
};

} // namespace tamiro
