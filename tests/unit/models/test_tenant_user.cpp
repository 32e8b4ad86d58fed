/*
 * Checks that a user row can be built from whatever the JSON holds: an unreadable id becomes 0, an
 * unreadable name or email becomes empty, and an unreadable avatar becomes no value. The last slot
 * reads the same record through its meta-object, which is the way QML sees it.
 */
#include "json_literal.h"
#include "models/tenant_user.h"
#include "test_main.h"

using namespace tamiro;

// The person rows of the user search: whatever the service sends, a row comes out.
class TestTenantUser : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField()
    {
        const TenantUser user = TenantUser::fromJson(jsonObject(R"({
            "id": 4, "name": "田中 蓮", "email": "ren.tanaka@example.jp",
            "avatar_url": "https:\/\/a/4.png"})"));
        QCOMPARE(user.id(), 4);
        QCOMPARE(user.name(), QStringLiteral("田中 蓮"));
        QCOMPARE(user.email(), QStringLiteral("ren.tanaka@example.jp"));
        QCOMPARE(user.avatarUrl(), std::optional(QStringLiteral("https://a/4.png")));
    }

    void idIsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray("12") << qint64(12);
        QTest::newRow("integer as text") << QByteArray(R"("12")") << qint64(12);
        // The fraction is cut off, not rounded: 12.9 gives 12, where rounding would give 13.
        QTest::newRow("float truncated") << QByteArray("12.9") << qint64(12);
        // Text has to be an integer as a whole; the digits after the letter are not picked out, so
        // the id falls back to 0.
        QTest::newRow("text that is no integer") << QByteArray(R"("u12")") << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("missing") << QByteArray("missing") << qint64(0);
    }
    void idIsReadLeniently()
    {
        QFETCH(QByteArray, id);
        QFETCH(qint64, expected);
        QJsonObject json{{"name", "x"}};
        const QJsonValue value = jsonValue(id);
        // An undefined value stands for an absent member. The key is then left out, and fromJson
        // sees an object that holds only the name.
        if (!value.isUndefined())
            json.insert("id", value);
        QCOMPARE(TenantUser::fromJson(json).id(), expected);
    }

    void textsDefaultToEmpty_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing") << QByteArray(R"({"id": 1})");
        QTest::newRow("null") << QByteArray(R"({"id": 1, "name": null, "email": null,
                                               "avatar_url": null})");
        QTest::newRow("not text") << QByteArray(R"({"id": 1, "name": 5, "email": [],
                                                   "avatar_url": {}})");
        QTest::newRow("empty avatar") << QByteArray(R"({"id": 1, "avatar_url": ""})");
    }
    void textsDefaultToEmpty()
    {
        QFETCH(QByteArray, json);
        const TenantUser user = TenantUser::fromJson(jsonObject(json));
        QCOMPARE(user.id(), 1);
        // QString compares a null and an empty string as equal, so these two checks accept either.
        QCOMPARE(user.name(), QString());
        QCOMPARE(user.email(), QString());
        // The avatar is optional, unlike the two texts, and an empty address also counts as none,
        // so a caller need only test for a value.
        QVERIFY(!user.avatarUrl());
    }

    void fieldsReachQml()
    {
        const TenantUser user =
            TenantUser::fromJson(jsonObject(R"({"id": 2, "name": "鈴木 大翔"})"));
        const QMetaObject &meta = TenantUser::staticMetaObject;
        // TenantUser is a gadget, not a QObject, so the property is read from the address of the
        // value. The names are those QML uses; renaming a property breaks this lookup at run time,
        // not at compile time.
        const auto read = [&](const char *name) {
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&user);
        };
        QCOMPARE(read("id").toLongLong(), 2);
        QCOMPARE(read("name").toString(), QStringLiteral("鈴木 大翔"));
        QVERIFY(read("avatarUrl").isNull());
    }
};

TAMIRO_TEST_MAIN_CORE(TestTenantUser)
#include "test_tenant_user.moc"
