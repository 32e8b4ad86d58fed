/*
 * Gives the chat views static calls, most of which pass through to the text helpers. Two act
 * outside the chat: openExternal hands an accepted URL to the desktop, and navigate moves the
 * router. The latter does nothing while there is no provider container.
 */
#include "screens/chat/chat_support.h"

#include "models/link_preview.h"
#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "routing/router_provider.h"
#include "screens/chat/composer_text.h"
#include "screens/chat/markdown_renderer.h"
#include "screens/chat/message_format.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QUrl>

namespace tamiro {

bool ChatSupport::openExternal(const QString &url)
{
    if (url.trimmed().isEmpty() || !MarkdownRenderer::isOpenableUrl(url))
        return false;
    // The check above parses tolerantly and repairs small faults; the strict parse refuses a URL
    // with, say, a raw space in it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    return QDesktopServices::openUrl(parsed);
}

QString ChatSupport::previewLabel(const QString &siteName, const QString &url)
{
    QJsonObject json{{QStringLiteral("url"), url}};
    // With no name the key is left out, not sent empty.
    if (!siteName.isEmpty())
        json.insert(QStringLiteral("site_name"), siteName);
    return chat_detail::linkPreviewLabel(LinkPreview::fromJson(json));
}

QStringList ChatSupport::reactionPalette()
{
    return chat_detail::reactionPalette();
}

QString ChatSupport::shortcutsTitle()
{
    return chat_detail::shortcutsTitle;
}

QString ChatSupport::shortcutsText()
{
    return chat_detail::shortcutsText();
}

void ChatSupport::navigate(const QString &location)
{
    if (ProviderContainer *container = AppScope::container())
        container->read(routerProvider)->go(location);
}

} // namespace tamiro
