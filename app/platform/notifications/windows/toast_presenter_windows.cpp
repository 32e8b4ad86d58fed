#include <QtGlobal>

#ifdef Q_OS_WIN

#include "toast_presenter_windows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrlQuery>

#include <winrt/Windows.Data.Xml.Dom.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.UI.Notifications.h>

namespace tamiro {

namespace {

using namespace winrt::Windows::Data::Xml::Dom;
using namespace winrt::Windows::UI::Notifications;

winrt::hstring toH(const QString &text)
{
    return winrt::hstring(reinterpret_cast<const wchar_t *>(text.utf16()),
                          winrt::hstring::size_type(text.size()));
}

QString fromH(const winrt::hstring &text)
{
    return QString::fromWCharArray(text.c_str(), int(text.size()));
}

QString encodePayload(const NotificationPayload &payload)
{
    QUrlQuery query;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        query.addQueryItem(it.key(), it.value());
    return query.toString(QUrl::FullyEncoded);
}

QVariantMap decodePayload(const QString &arguments)
{
    QVariantMap map;
    const QUrlQuery query(arguments);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        map.insert(item.first, item.second);
    return map;
}

} // namespace

ToastPresenterWindows::ToastPresenterWindows(QString appIdentifier)
    : m_appIdentifier(std::move(appIdentifier))
{
}

void ToastPresenterWindows::registerActivation(ActivationHandler handler)
{
    // Activations of toasts of this run arrive through each toast's Activated event (see
    // show); the handler is kept for them.
    m_handler = std::move(handler);
}

void ToastPresenterWindows::show(const ToastRequest &toast)
{
    try {
        XmlDocument xml =
            ToastNotificationManager::GetTemplateContent(ToastTemplateType::ToastText02);
        auto texts = xml.GetElementsByTagName(L"text");
        texts.Item(0).AppendChild(xml.CreateTextNode(toH(toast.title)));
        texts.Item(1).AppendChild(xml.CreateTextNode(toH(toast.body)));
        xml.SelectSingleNode(L"/toast").as<XmlElement>().SetAttribute(
            L"launch", toH(encodePayload(toast.payload)));

        ToastNotification notification(xml);
        // Windows limits tags to 64 characters.
        notification.Tag(toH(toast.tag.left(64)));
        ActivationHandler handler = m_handler;
        notification.Activated([handler](const ToastNotification &,
                                         const winrt::Windows::Foundation::IInspectable &args) {
            QString arguments;
            if (auto activated = args.try_as<ToastActivatedEventArgs>())
                arguments = fromH(activated.Arguments());
            const QVariantMap payload = decodePayload(arguments);
            // Activation arrives on a thread-pool thread; the handler runs on the UI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [handler, payload] {
                    if (handler)
                        handler(payload);
                },
                Qt::QueuedConnection);
        });
        ToastNotificationManager::CreateToastNotifier(toH(m_appIdentifier)).Show(notification);
    } catch (...) {
        // Not registered, toasts disabled, no notification platform: nothing is shown.
    }
}

} // namespace tamiro

#endif
