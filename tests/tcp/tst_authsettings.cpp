#include "common/productinfo.h"
#include "messagecapture.h"
#include "protocol/stream/authsettings.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

namespace {

void clearAuthModeSwitch()
{
    qunsetenv("KYR_AUTH_MODE");
    qunsetenv("ORQ_AUTH_MODE");
    qunsetenv("MORVANE_AUTH_MODE");
}

} // namespace

class TestAuthSettings : public QObject
{
    Q_OBJECT

private slots:
    void init() { clearAuthModeSwitch(); }
    void cleanup() { clearAuthModeSwitch(); }

    void modeNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "off";
        QTest::newRow("1") << 1 << "cram";
        QTest::newRow("2") << 2 << "cram-port";
        QTest::newRow("3") << 3 << "tls-psk";
        QTest::newRow("4") << 4 << "unknown";
        QTest::newRow("-1") << -1 << "unknown";
    }
    void modeNames()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QCOMPARE(authModeName(mode), name);
    }

    void parseModes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("warns");
        QTest::newRow("off") << "off" << 0 << false;
        QTest::newRow("Off") << "Off" << 0 << false;
        QTest::newRow("cram") << "cram" << 1 << false;
        QTest::newRow("CRAM-PORT") << "CRAM-PORT" << 2 << false;
        QTest::newRow("tls-psk") << "tls-psk" << 3 << false;
        QTest::newRow("empty") << "" << 3 << true;
        QTest::newRow("psk") << "psk" << 3 << true;
        QTest::newRow("padded") << " cram" << 3 << true;
    }
    void parseModes()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, warns);
        MessageCapture capture;
        QCOMPARE(parseAuthMode(text), mode);
        const QStringList warnings = capture.warnings();
        if (!warns) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
            return;
        }
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.first(),
                 QStringLiteral("Invalid authentication mode '%1' - accepted modes: off, cram, "
                                "cram-port, tls-psk. Falling back to 'tls-psk'.")
                     .arg(text));
    }

    void fromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("useEnvironment");
        QTest::addColumn<int>("mode");
        QTest::newRow("unset") << QByteArray() << QByteArray() << true << 3;
        QTest::newRow("unset, not asked") << QByteArray() << QByteArray() << false << 0;
        QTest::newRow("KYR cram") << QByteArray("KYR_AUTH_MODE") << QByteArray("cram") << true << 1;
        QTest::newRow("KYR cram, not asked") << QByteArray("KYR_AUTH_MODE") << QByteArray("cram") << false << 0;
        QTest::newRow("ORQ cram-port") << QByteArray("ORQ_AUTH_MODE") << QByteArray("cram-port") << true << 2;
        QTest::newRow("MORVANE off") << QByteArray("MORVANE_AUTH_MODE") << QByteArray("off") << true << 0;
        QTest::newRow("KYR empty") << QByteArray("KYR_AUTH_MODE") << QByteArray("") << true << 3;
    }
    void fromEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, useEnvironment);
        QFETCH(int, mode);
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        MessageCapture capture;
        const AuthSettings settings = AuthSettings::fromEnvironment(useEnvironment);
        QCOMPARE(settings.mode(), mode);
        QVERIFY(settings.cookie().isEmpty());
        QCOMPARE(settings.isEnabled(), mode != 0);
    }

    void firstPrefixWins()
    {
        qputenv("KYR_AUTH_MODE", "cram");
        qputenv("MORVANE_AUTH_MODE", "off");
        QCOMPARE(AuthSettings::fromEnvironment(true).mode(), 1);
    }

    void defaults()
    {
        const AuthSettings settings;
        QCOMPARE(settings.mode(), 3);
        QVERIFY(settings.cookie().isEmpty());
        QVERIFY(settings.isEnabled());
    }

    void keys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("off") << 0 << "abc" << QByteArray("abc");
        QTest::newRow("cram") << 1 << "abc" << QByteArray("abc");
        QTest::newRow("cram-port") << 2 << "abc" << QByteArray("abc4201");
        QTest::newRow("tls-psk") << 3 << "abc" << QByteArray("abc");
        QTest::newRow("cram-port, no cookie") << 2 << "" << QByteArray("4201");
        QTest::newRow("latin-1 cookie") << 1 << QString::fromUtf8("caf\xc3\xa9") << QByteArray("caf\xe9");
    }
    void keys()
    {
        QFETCH(int, mode);
        QFETCH(QString, cookie);
        QFETCH(QByteArray, key);
        AuthSettings settings(mode);
        settings.setCookie(cookie);
        QCOMPARE(settings.key(4201), key);
    }

    void digest()
    {
        const QByteArray emptyHash = QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(cramDigest({}, {}, {}), emptyHash.left(40));
        QCOMPARE(cramDigest({}, {}, {}), QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4"));
        QCOMPARE(cramDigest("a", "b", "c"), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a3"));
        QCOMPARE(cramDigest("ab", "c", {}), cramDigest("a", "bc", {}));
        QVERIFY(cramDigest("a", "b", "c") != cramDigest("b", "a", "c"));
    }

    void cookies()
    {
        const QByteArray first = makeSessionCookie();
        const QByteArray second = makeSessionCookie();
        const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
        QVERIFY(form.match(QString::fromLatin1(first)).hasMatch());
        QVERIFY(form.match(QString::fromLatin1(second)).hasMatch());
        QVERIFY(first != second);
        QVERIFY(isValidChallenge(first));
    }

    void challenges_data()
    {
        QTest::addColumn<QByteArray>("challenge");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lower") << QByteArray(64, 'a') << true;
        QTest::newRow("upper") << QByteArray(64, 'F') << true;
        QTest::newRow("digits") << QByteArray(64, '7') << true;
        QTest::newRow("short") << QByteArray(63, 'a') << false;
        QTest::newRow("long") << QByteArray(65, 'a') << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not hex") << (QByteArray(63, 'a') + 'g') << false;
        QTest::newRow("blank") << (QByteArray(63, 'a') + ' ') << false;
        QTest::newRow("nul") << (QByteArray(63, 'a') + '\0') << false;
    }
    void challenges()
    {
        QFETCH(QByteArray, challenge);
        QFETCH(bool, valid);
        QCOMPARE(isValidChallenge(challenge), valid);
    }

    void digestComparison_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << QByteArray("0123abcd") << QByteArray("0123abcd") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("last differs") << QByteArray("0123abcd") << QByteArray("0123abce") << false;
        QTest::newRow("first differs") << QByteArray("0123abcd") << QByteArray("1123abcd") << false;
        QTest::newRow("prefix") << QByteArray("0123abcd") << QByteArray("0123abc") << false;
        QTest::newRow("trailing return") << QByteArray("0123abcd") << QByteArray("0123abcd\r") << false;
    }
    void digestComparison()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(digestsEqual(a, b), equal);
        QCOMPARE(digestsEqual(b, a), equal);
    }

    void platformString()
    {
        const QStringList parts = buildPlatformString().split(QLatin1Char('/'));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0), QString::fromLatin1(ProductInfo::buildArchitecture));
        QVERIFY(!parts.at(0).isEmpty());
        QCOMPARE(parts.at(1), QString::fromLatin1(ProductInfo::buildOsName));
        QCOMPARE(parts.at(2), QString::fromLatin1(ProductInfo::buildOsVersion));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestAuthSettings)
#include "tst_authsettings.moc"
