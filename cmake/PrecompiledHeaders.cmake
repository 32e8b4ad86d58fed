# The headers nearly every unit includes. Most of a unit's compile time goes to reading Qt's and
# QCoro's headers, so each library precompiles these once, and so does each kind of test
# (tests/CMakeLists.txt): the core tests and the tests that load the QML module.
set(TAMIRO_CORE_PRECOMPILED
  <algorithm> <chrono> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QNetworkAccessManager> <QNetworkReply>
  <QCoroTask> <QCoroSignal> <QCoroNetworkReply>)
set(TAMIRO_UI_PRECOMPILED ${TAMIRO_CORE_PRECOMPILED}
  <QAbstractListModel> <QGuiApplication> <QQmlEngine> <QQuickItem> <QQuickWindow>
  <QtQml/qqmlregistration.h>)
set(TAMIRO_TEST_PRECOMPILED <QSignalSpy> <QTemporaryDir> <QtTest>)
