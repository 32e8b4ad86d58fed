#pragma once

// Loading our QML offscreen the way the application does, and saving what it shows.

#include "platform/window/frame_incubation_controller.h"
#include "tamiro_app.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace tamiro::test {

// A screenshot of the view in the build tree (screenshots/<name>.png); returns its path.
inline QString saveScreenshot(QQuickWindow &window, const QString &name)
{
    const QString dir = QStringLiteral(TAMIRO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    window.grabWindow().save(path);
    return path;
}

// The first item under `root` with this objectName (QObject::findChild follows QObject
// parents, which Repeater delegates and Loader items do not always share).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Every item under `root` with this objectName.
inline QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << findItems(child, name);
    return found;
}

// A visible item is really on screen: it and all its ancestors are visible.
inline bool isShown(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

// Clicks the middle of `item`, which must be on screen.
inline void click(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY2(item, "nothing to click");
    QVERIFY2(isShown(item), qPrintable(item->objectName() + QStringLiteral(" is not shown")));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Types `text` into whatever has the focus, one key event per character (QTest's keyClicks is
// for widgets only).
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        const Qt::Key key = c == u'@' ? Qt::Key_At : c == u' ' ? Qt::Key_Space : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, window, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, key, QString(c), Qt::NoModifier);
    }
}

inline QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// A view of `qrcPath` ("screens/login/LoginScreen.qml") with initial properties.
inline std::unique_ptr<QQuickView> loadView(const QString &qrcPath, const QVariantMap &properties,
                                            QSize size = {1280, 720})
{
    tamiro::applyApplicationSettings();
    auto view = std::make_unique<QQuickView>();
    // Paced as the application paces it, not by Qt's controller of the view.
    FrameIncubationController::install(*view->engine(), *view);
    view->setInitialProperties(properties);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/") + qrcPath));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qWarning().noquote() << error.toString();
        return nullptr;
    }
    view->show();
    return view;
}

} // namespace tamiro::test
