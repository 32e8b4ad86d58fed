#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

// The sign-in window: shows the identity provider's page and ends at the first navigation to
// one of the callback schemes.
class AuthWindow : public QWebEngineView {
    Q_OBJECT
public:
    AuthWindow(QWebEngineProfile *profile, QStringList schemes);

    // Called once with the callback URL.
    void finishWith(const QUrl &callback);
    bool isFinished() const { return m_finished; }

signals:
    void callbackReached(const QUrl &url);
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QStringList m_schemes;
    bool m_finished = false;
};
