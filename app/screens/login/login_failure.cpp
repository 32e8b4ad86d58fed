/*
 * Sorts a caught sign-in exception by its type and picks the text to show, or none for a cancel.
 * The handler for each type writes its log line before deciding, so a cancelled sign-in still
 * leaves a trace in the log.
 */
#include "login_failure.h"

#include "platform/secure_store.h"
#include "services/api_error.h"
#include "services/log.h"

namespace tamiro {

namespace {

const QString kTag = QStringLiteral("Login");

QString statusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

bool mentionsCancel(const QString &text)
{
    // Lowering the text first lets "Cancelled", "CANCELED" and "user cancel" all match.
    return text.toLower().contains(QLatin1String("cancel"));
}

std::optional<QString> platformFailure(const PlatformError &error)
{
    // The platform error carries no separate details.
    logLine(kTag, QStringLiteral("PlatformError code=%1 msg=%2 details=null")
                      .arg(error.code(), error.message()));
    static const QStringList cancelCodes = {QStringLiteral("authorize_and_exchange_code_failed"),
                                            QStringLiteral("authorize_failed"),
                                            QStringLiteral("CANCELED")};
    // Either sign is enough: one of the listed codes with whatever message, or another code whose
    // message mentions a cancel.
    if (cancelCodes.contains(error.code()) || mentionsCancel(error.message()))
        return std::nullopt;
    return error.message().isEmpty() ? QStringLiteral("ログインに失敗しました") : error.message();
}

std::optional<QString> httpFailure(const ApiError &error)
{
    const std::optional<int> status = error.status();
    logLine(kTag, QStringLiteral("ApiError status=%1 type=%2 msg=%3")
                      .arg(statusText(status), ApiError::kindText(error.kind()), error.message()));
    // An absent status equals neither number, so failures without an answer pass on to the
    // connection check.
    if (status == 422)
        return QStringLiteral("認証に失敗しました。 少し時間をおいてから再度お試しください。");
    if (status == 429)
        return QStringLiteral("試行回数が多すぎます。 数分後に再度お試しください。");
    // A timeout counts as unreachable whatever its status, a connection error only without one. A
    // connection error with status 502 therefore ends in the last text as "(HTTP 502)".
    if (error.kind() == ApiError::Kind::ConnectionTimeout ||
        (error.kind() == ApiError::Kind::ConnectionError && !status))
        return QStringLiteral("サーバーに接続できません。 ネットワークを確認してください。");
    return QStringLiteral("ログインに失敗しました (HTTP %1)").arg(statusText(status));
}

std::optional<QString> otherFailure(const QString &text)
{
    // Exceptions carry no stack of their own; the frames of where the failure was caught are
    // the nearest useful thing.
    QStringList frames = captureStackFrames(1, 8);
    if (frames.isEmpty())
        frames << QStringLiteral("(no stack trace available)");
    logLine(kTag, QStringLiteral("unexpected error: ") + text + QLatin1Char('\n') +
                      frames.join(QLatin1Char('\n')));
    if (mentionsCancel(text))
        return std::nullopt;
    return QStringLiteral("ログインに失敗しました: ") + text;
}

} // namespace

std::optional<QString> loginFailureMessage(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type is regained, so the pointer must hold an exception; a null
        // one is undefined behaviour. Handlers are tried in order, which is why std::exception
        // comes after the specific types.
        std::rethrow_exception(error);
    } catch (const PlatformError &e) {
        return platformFailure(e);
    } catch (const ApiError &e) {
        return httpFailure(e);
    } catch (const std::exception &e) {
        return otherFailure(errorText(e));
    } catch (...) {
        return otherFailure(QStringLiteral("unknown error"));
    }
}

} // namespace tamiro
