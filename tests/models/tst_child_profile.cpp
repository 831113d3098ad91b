/*
 * Checks ChildProfile: its two JSON forms, what a read tolerates or refuses, and how a child's
 * settings combine with the app-wide ones. A profile may hold settings of its own or none, and
 * most checks treat both cases. Expected settings text is taken from BabyMonitorSettings itself,
 * so these tests cover how the settings are embedded and not their own keys. Ids are fixed except
 * where the making of new ones is tested.
 */
#include <QtTest>

#include "models/child_profile.h"
#include "models/uuid.h"
#include "support/json_helpers.h"

namespace {

BabyMonitorSettings ownSettings()
{
    // The name here differs from the children's names used below, so a test can tell whether the
    // child's name has replaced it. The credentials give the preference form something to leave
    // out.
    return BabyMonitorSettings({ .babyName = QStringLiteral("Old name"),
        .nightMode = true,
        .directConnectionPassword = QStringLiteral("Velmora-0123456789abcdef"),
        .customStreamingBearerToken = QStringLiteral("secret-token") });
}

} // namespace

class TestChildProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenForm();
    void reading_data();
    void reading();
    void wrongTypesFailTheRead_data();
    void wrongTypesFailTheRead();
    void copyWithKeepsTheId();
    void effectiveSettingsCarryTheChildsName();
};

void TestChildProfile::writtenForm()
{
    const ChildProfile plain(QStringLiteral("c1"), QStringLiteral("Mira"));
    // A child without own settings gets no "settings" key, not a null.
    QCOMPARE(dumpJson(plain.toJson()), QStringLiteral(R"({"id":"c1","name":"Mira"})"));

    const ChildProfile own(QStringLiteral("c2"), QStringLiteral("Noor"), ownSettings());
    const Json written = own.toJson();
    // The expected text is put together from the settings' own toJson(), so a new settings key
    // does not break this check.
    QCOMPARE(dumpJson(written),
        QStringLiteral(R"({"id":"c2","name":"Noor","settings":)") + dumpJson(ownSettings().toJson())
            + QLatin1Char('}'));
    QCOMPARE(ChildProfile::fromJson(parseJsonObject(dumpJson(written))), own);
    QCOMPARE(ChildProfile::fromJson(plain.toJson()), plain);

    // The preference form keeps the child's credentials out, as the settings' own preference form does.
    const Json stored = own.toPreferenceJson();
    QCOMPARE(dumpJson(stored.at("settings")), dumpJson(ownSettings().toPreferenceJson()));
    QVERIFY(!dumpJson(stored).contains(QLatin1String("secret-token")));
    // With no settings there is nothing to withhold, and both forms are the same.
    QCOMPARE(dumpJson(plain.toPreferenceJson()), dumpJson(plain.toJson()));
}

void TestChildProfile::reading_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasSettings");

    // Absent and null names become "Baby", but an empty text counts as a name and is kept.
    QTest::newRow("no name") << QByteArray(R"({"id":"c1"})") << "Baby" << false;
    QTest::newRow("null name") << QByteArray(R"({"id":"c1","name":null})") << "Baby" << false;
    QTest::newRow("empty name kept") << QByteArray(R"({"id":"c1","name":""})") << "" << false;
    // Settings that are not an object read as none instead of failing, and the child is still
    // usable. Only inside an object are the types enforced: {"nightMode":"yes"} throws in the
    // table of wrong types below.
    QTest::newRow("settings as a text") << QByteArray(R"({"id":"c1","name":"A","settings":"x"})") << "A" << false;
    QTest::newRow("settings as a list") << QByteArray(R"({"id":"c1","name":"A","settings":[{}]})") << "A" << false;
    QTest::newRow("settings null") << QByteArray(R"({"id":"c1","name":"A","settings":null})") << "A" << false;
    QTest::newRow("settings object") << QByteArray(R"({"id":"c1","name":"A","settings":{"nightMode":true}})") << "A"
                                     << true;
}

void TestChildProfile::reading()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, name);
    QFETCH(bool, hasSettings);
    const ChildProfile child = ChildProfile::fromJson(parseJsonObject(stored));
    QCOMPARE(child.id(), QStringLiteral("c1"));
    QCOMPARE(child.name(), name);
    QCOMPARE(child.settings().has_value(), hasSettings);
    // Checked only when settings are expected, as there is nothing to dereference otherwise. The
    // true value shows that the nested object was really read and not replaced by defaults.
    if (hasSettings)
        QVERIFY(child.settings()->nightMode());
}

void TestChildProfile::wrongTypesFailTheRead_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("number id") << QByteArray(R"({"id":1,"name":"A"})");
    QTest::newRow("flag name") << QByteArray(R"({"id":"c1","name":true})");
    QTest::newRow("wrong type in own settings") << QByteArray(R"({"id":"c1","settings":{"nightMode":"yes"}})");
}

void TestChildProfile::wrongTypesFailTheRead()
{
    QFETCH(QByteArray, stored);
    // The parser reports its own failures as JsonTypeError too, so rows must be well-formed
    // objects for the throw to come from fromJson().
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, ChildProfile::fromJson(parseJsonObject(stored)));
}

void TestChildProfile::copyWithKeepsTheId()
{
    // Without an id each read makes a new one.
    const ChildProfile first = ChildProfile::fromJson(json(R"({"name":"A"})"));
    const ChildProfile second = ChildProfile::fromJson(json(R"({"name":"A"})"));
    QVERIFY(isUuidText(first.id()));
    // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group (8 + 1 + 4 + 1),
    // which holds the UUID version; 4 means a random one.
    QCOMPARE(first.id().at(14), QLatin1Char('4'));
    QVERIFY(first.id() != second.id());
    // Passing no id to the constructor also gives a new one.
    QVERIFY(ChildProfile(std::nullopt, QStringLiteral("A")).id() != first.id());

    const ChildProfile child(QStringLiteral("c1"), QStringLiteral("Mira"), ownSettings());
    // The settings come first and must be passed even for a mere rename; leaving them out is not a
    // way to keep them.
    const ChildProfile renamed = child.copyWith(child.settings(), QStringLiteral("Noor"));
    QCOMPARE(renamed, ChildProfile(QStringLiteral("c1"), QStringLiteral("Noor"), ownSettings()));
    // No name keeps the name; the settings are always the ones given, none included.
    const ChildProfile shared = child.copyWith(std::nullopt);
    QCOMPARE(shared, ChildProfile(QStringLiteral("c1"), QStringLiteral("Mira")));
}

void TestChildProfile::effectiveSettingsCarryTheChildsName()
{
    const BabyMonitorSettings appWide({ .babyName = QStringLiteral("Baby"), .lullabyVolume = 0.3 });
    const ChildProfile shared(QStringLiteral("c1"), QStringLiteral("Mira"));
    // A child without settings uses the app-wide ones, the 0.3 volume included, with only the name
    // changed from "Baby" to "Mira".
    QCOMPARE(shared.effectiveSettings(appWide), appWide.copyWith({ .babyName = QStringLiteral("Mira") }));

    const ChildProfile own(QStringLiteral("c2"), QStringLiteral("Noor"), ownSettings());
    // Own settings replace the app-wide ones as a whole, without merging, so the 0.3 volume is not
    // taken over. The child's name still wins over the one stored in them: "Old name" becomes
    // "Noor".
    QCOMPARE(own.effectiveSettings(appWide), ownSettings().copyWith({ .babyName = QStringLiteral("Noor") }));
}

QTEST_GUILESS_MAIN(TestChildProfile)
#include "tst_child_profile.moc"
