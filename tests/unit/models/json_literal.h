#pragma once

// Test data written as JSON text, decoded the way the service's answers are.
//
// moc (6.4) takes a double slash inside a raw string literal for a comment and then misses the
// test class, so URLs in raw JSON literals are written with the JSON escape: "https:\/\/host".

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

#include <exception>
#include <functional>

inline QJsonObject jsonObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad JSON in test data: %s (%s)", text.constData(), qPrintable(error.errorString()));
    return document.object();
}

// One JSON value; "missing" stands for an absent key.
inline QJsonValue jsonValue(const QByteArray &text)
{
    if (text == "missing")
        return QJsonValue(QJsonValue::Undefined);
    return jsonObject("{\"v\":" + text + "}").value(QLatin1StringView("v"));
}

// The what() of the exception `read` throws, or an empty text when it throws none.
inline QString failureOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}
