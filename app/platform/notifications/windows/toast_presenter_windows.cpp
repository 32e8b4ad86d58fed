#include <QtGlobal>

#ifdef Q_OS_WIN

#include "toast_presenter_windows.h"

#include "platform/notifications/toast_launch_arguments.h"

#include <QCoreApplication>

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
            L"launch", toH(encodeToastLaunchArguments(toast.payload)));

        ToastNotification notification(xml);
        // Windows limits tags to 64 characters.
        notification.Tag(toH(toast.tag.left(64)));
        ActivationHandler handler = m_handler;
        notification.Activated([handler](const ToastNotification &,
                                         const winrt::Windows::Foundation::IInspectable &args) {
            QString arguments;
            if (auto activated = args.try_as<ToastActivatedEventArgs>())
                arguments = fromH(activated.Arguments());
            const QVariantMap payload = decodeToastLaunchArguments(arguments);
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
