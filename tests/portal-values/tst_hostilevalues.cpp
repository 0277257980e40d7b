// Values from a far end that lies: element counts that the bytes cannot
// hold, values nested without end, GUI values whose readers trust what
// they read, and enumeration codes outside their enumerations. Every road
// that reads a value from outside refuses them, or reads the code as its
// enumeration's catch-all, and the program goes on; what a well-behaved far
// end writes still reads exactly as Qt reads it.

#include "common/proctableentry.h"
#include "common/wirestream.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "launch/values/reverseconnectrequest.h"
#include "launch/values/shutdownstep.h"
#include "portal/clientmessage.h"
#include "portal/filesystemerror.h"
#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/portalcontainers.h"
#include "portal/portaltypes.h"
#include "portal/remotefileinfo.h"
#include "portal/systeminfo.h"
#include "protocol/indexentry.h"
#include "testmain.h"

#include <QColor>
#include <QEasingCurve>
#include <QPen>
#include <QPolygon>
#include <QTest>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <QVector3D>

#include <functional>

namespace {

const quint32 Hostile = 0x7fffffff;

QByteArray bytesOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

// A value in Qt's variant form: a built-in type by its id, a registered
// type by its name.
QByteArray variantBytes(const QByteArray &typeName, const QByteArray &value)
{
    const int type = QMetaType::type(typeName.constData());
    return bytesOf([&](QDataStream &out) {
        if (type < QMetaType::User)
            out << quint32(type) << qint8(0);
        else
            out << quint32(QMetaType::User) << qint8(0) << typeName;
        out.writeRawData(value.constData(), value.size());
    });
}

QString messageText(const QByteArray &variant)
{
    QByteArray bytes = bytesOf([](QDataStream &out) { out << quint32(1) << QStringLiteral("p"); });
    bytes += variant;
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray blobOf(const QByteArray &typeName, const QByteArray &value)
{
    QByteArray blob = bytesOf([&](QDataStream &out) { out << QString::fromLatin1(typeName); });
    blob += value;
    blob += bytesOf([](QDataStream &out) {
        for (int i = 1; i < 10; ++i)
            out << QString();
    });
    return blob;
}

QByteArray hostileCount() { return bytesOf([](QDataStream &out) { out << Hostile; }); }

QByteArray hostileListIn(const QString &key)
{
    return bytesOf([&](QDataStream &out) { out << quint32(1) << key; }) + variantBytes("QVariantList", hostileCount());
}

// A pen whose dash pattern claims the hostile count, the bytes ending there.
QByteArray hostilePen()
{
    QPen pen;
    pen.setDashPattern({1.0, 2.0});
    QByteArray bytes = bytesOf([&](QDataStream &out) { out << pen; });
    const QByteArray dashes = bytesOf([](QDataStream &out) { out << QVector<qreal>{1.0, 2.0}; });
    const int at = bytes.indexOf(dashes);
    Q_ASSERT(at > 0);
    return bytes.left(at) + hostileCount();
}

// An MPI description's valid flag and its five names.
void mpiPrefix(QDataStream &out)
{
    out << true;
    for (int i = 0; i < 5; ++i)
        out << QString();
}

QByteArray mpiWithHostileCodes()
{
    return bytesOf([](QDataStream &out) {
        mpiPrefix(out);
        out << QStringList() << QString() << QString() << QStringList() << QStringList() << qint64(2);
        for (int i = 0; i < 20; ++i)
            out << false;
        out << qint32(Hostile);
    });
}

QByteArray nestedLists(int depth)
{
    const QByteArray level = bytesOf([](QDataStream &out) { out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1); });
    QByteArray bytes;
    bytes.reserve(level.size() * depth + 5);
    for (int i = 0; i < depth; ++i)
        bytes += level;
    bytes += bytesOf([](QDataStream &out) { out << quint32(QMetaType::Int) << qint8(0) << qint32(1); });
    return bytes;
}

QByteArray codeBytes(qint64 code) { return bytesOf([&](QDataStream &out) { out << code; }); }

// The code a value of one of the enumeration-carrying types holds.
int codeOf(const QByteArray &typeName, const QVariant &value)
{
    if (typeName == "ShutdownStep::Enum")
        return value.value<ShutdownStep::Enum>();
    if (typeName == "FileSystemError")
        return value.value<FileSystemError>().code;
    return -1;
}

// Re-encoded, so that two readings compare byte for byte.
QByteArray encoded(const QVariant &value)
{
    return bytesOf([&](QDataStream &out) { out << value; });
}

// The value in its type's own form, without the variant's header.
QByteArray ownForm(const QVariant &value)
{
    return bytesOf([&](QDataStream &out) { QMetaType::save(out, value.userType(), value.constData()); });
}

} // namespace

class TestHostileValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Portal::registerValueTypes();
        // The tags index task's entries, registered by the task runner.
        registerIndexEntryType();
    }
    void hostileValues_data();
    void hostileValues();
    void maybeOfList();
    void unknownZoneInsideValues();
    void typeIdsBeyondQtsRange_data();
    void typeIdsBeyondQtsRange();
    void headerCutAfterItsType_data();
    void headerCutAfterItsType();
    void validValuesReadAsQtReadsThem_data();
    void validValuesReadAsQtReadsThem();
    void valuesNoCallCarries_data();
    void valuesNoCallCarries();
    void wireTypeNamesAreRegistered();
    void unknownEnumCodes_data();
    void unknownEnumCodes();
};

void TestHostileValues::hostileValues_data()
{
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<QByteArray>("value");
    const QByteArray count = hostileCount();
    QTest::newRow("variant list") << QByteArray("QVariantList") << count;
    QTest::newRow("string list") << QByteArray("QStringList") << count;
    QTest::newRow("byte array list") << QByteArray("QByteArrayList") << count;
    QTest::newRow("polygon") << QByteArray("QPolygon") << count;
    QTest::newRow("polygon of reals") << QByteArray("QPolygonF") << count;
    QTest::newRow("pen's dash pattern") << QByteArray("QPen") << hostilePen();
    QTest::newRow("easing curve's function address")
        << QByteArray("QEasingCurve") << bytesOf([](QDataStream &out) { out << quint8(QEasingCurve::Custom) << quint64(0x4141414141414141ULL) << false; });
    QTest::newRow("date-time whose zone is a path")
        << QByteArray("QDateTime")
        << bytesOf([](QDataStream &out) { out << QDate(2020, 1, 2) << QTime(3, 4, 5) << qint8(Qt::TimeZone) << QStringLiteral("../../../../etc/hostname"); });
    QTest::newRow("list in a map") << QByteArray("QVariantMap") << hostileListIn(QStringLiteral("a"));
    QTest::newRow("string list in a hash")
        << QByteArray("QVariantHash")
        << bytesOf([](QDataStream &out) { out << quint32(1) << QStringLiteral("a"); }) + variantBytes("QStringList", hostileCount());
    QTest::newRow("lists nested 200000 deep") << QByteArray("QVariantList")
                                              << bytesOf([](QDataStream &out) { out << quint32(1); }) + nestedLists(200000);
    QTest::newRow("QList<int>") << QByteArray("QList<int>") << count;
    QTest::newRow("QList<bool>") << QByteArray("QList<bool>") << count;
    QTest::newRow("reverse-connect requests") << QByteArray("ReverseConnectRequestList") << count;
    QTest::newRow("reverse-connect request's arguments")
        << QByteArray("ReverseConnectRequest") << bytesOf([](QDataStream &out) { out << qint32(0) << QString(); }) + count;
    QTest::newRow("attach list") << QByteArray("AttachList") << count;
    QTest::newRow("error's messages")
        << QByteArray("ExceptionBase") << bytesOf([](QDataStream &out) { out << QString() << QString() << QString(); }) + count;
    QTest::newRow("host's library paths") << QByteArray("SystemInfo") << count;
    QTest::newRow("host's signals") << QByteArray("SystemInfo") << bytesOf([](QDataStream &out) {
        out << QStringList();
        for (int i = 0; i < 6; ++i)
            out << false;
        out << qint64(1) << qint64(3);
    }) + count;
    QTest::newRow("MPI message-queue libraries") << QByteArray("MPIVersionInfo") << bytesOf([](QDataStream &out) { mpiPrefix(out); }) + count;
    QTest::newRow("MPI ignored exception codes") << QByteArray("MPIVersionInfo") << mpiWithHostileCodes();
    QTest::newRow("probe records") << QByteArray("PmuProbeResult") << count;
    QTest::newRow("probe events") << QByteArray("PmuProbeResult")
                                  << bytesOf([](QDataStream &out) { out << quint32(1) << QString() << QString() << QString(); }) + count;
    QTest::newRow("list in a probe event")
        << QByteArray("PmuProbeResult")
        << bytesOf([](QDataStream &out) { out << quint32(1) << QString() << QString() << QString() << quint32(1); })
               + hostileListIn(QStringLiteral("x"));
    QTest::newRow("list in a file operation's data")
        << QByteArray("FileOperation")
        << bytesOf([](QDataStream &out) { out << qint64(0) << QString(); }) + variantBytes("QVariantList", count);
    QTest::newRow("list in a directory description") << QByteArray("RemoteDirectoryInfo") << hostileListIn(QStringLiteral("entries"));
    QTest::newRow("list in metric definitions") << QByteArray("MetricDefinitions") << hostileListIn(QStringLiteral("metrics"));
    QTest::newRow("launch's MPI arguments") << QByteArray("LaunchConfig") << bytesOf([](QDataStream &out) {
        out << QString() << QString() << false << QString() << false << QString();
    }) + count;
    QTest::newRow("launch parameters' environment")
        << QByteArray("LaunchParams")
        << bytesOf([](QDataStream &out) { out << qint32(0) << qint32(1) << qint32(0) << qint32(-1) << QString(); }) + count;
}

void TestHostileValues::hostileValues()
{
    QFETCH(QByteArray, typeName);
    QFETCH(QByteArray, value);
    const int type = QMetaType::type(typeName.constData());
    QVERIFY(type != QMetaType::UnknownType);

    // Inside a portal message: the message is refused as corrupt.
    QString error;
    QVERIFY(ClientMessage::decode(messageText(variantBytes(typeName, value)), &error).isEmpty());
    QVERIFY2(error.startsWith(QLatin1String("Portal message is corrupt")), qPrintable(error));

    // As an invoke argument, as a return value and in a trace.
    const QByteArray blob = blobOf(typeName, value);
    QVERIFY(!ClientMessage::decodeArguments(blob, nullptr, nullptr));
    QVariant target(type, nullptr);
    QVERIFY(!ClientMessage::decodeReturn(blob, true, QGenericReturnArgument(typeName.constData(), target.data())));
    QCOMPARE(ClientMessage::traceArguments(blob), QStringLiteral("()"));

    // Registered types read with their registered readers on Qt's own road.
    if (type >= QMetaType::User) {
        QDataStream in(variantBytes(typeName, value));
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    }
}

void TestHostileValues::maybeOfList()
{
    QDataStream in(bytesOf([](QDataStream &out) { out << true << Hostile; }));
    Maybe<QStringList> answer;
    in >> answer;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(!answer.isValid());
}

// A date-time whose zone this machine does not know, inside a map inside a
// directory listing: read, it is a null date-time, so that writing the
// listing again (Qt's writer dereferences the missing zone) cannot crash.
void TestHostileValues::unknownZoneInsideValues()
{
    const QByteArray dated = bytesOf([](QDataStream &out) {
        out << quint32(QMetaType::QDateTime) << qint8(0) << QDate(2020, 1, 2) << QTime(3, 4, 5) << qint8(Qt::TimeZone)
            << QStringLiteral("x");
    });
    const QByteArray map = bytesOf([](QDataStream &out) { out << quint32(1) << QStringLiteral("last modified"); }) + dated;
    QDataStream in(variantBytes("QVariantMap", map));
    QVariant read;
    Wire::read(in, read);
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(read.toMap().value(QStringLiteral("last modified")).toDateTime().isNull());

    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out << read;
    QCOMPARE(out.status(), QDataStream::Ok);

    // The same through a registered value that rebuilds itself from a map.
    const int type = QMetaType::type("RemoteDirectoryInfo");
    QVERIFY(type != QMetaType::UnknownType);
    QVariant listing(type, nullptr);
    QDataStream listingIn(map);
    QVERIFY(QMetaType::load(listingIn, type, listing.data()));
    QByteArray again;
    QDataStream listingOut(&again, QIODevice::WriteOnly);
    QVERIFY(QMetaType::save(listingOut, type, listing.constData()));
}

// Qt stores a variant's type in 30 bits: an id with a high bit set would be
// read as the type below it, a polygon or a string with a hostile count.
void TestHostileValues::typeIdsBeyondQtsRange_data()
{
    QTest::addColumn<quint32>("typeId");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("polygon under bit 31") << quint32(0x80000000u | QMetaType::QPolygon) << hostileCount();
    QTest::newRow("polygon under bit 30") << quint32(0x40000000u | QMetaType::QPolygon) << hostileCount();
    QTest::newRow("string under both bits") << quint32(0xc0000000u | QMetaType::QString) << hostileCount();
}

void TestHostileValues::typeIdsBeyondQtsRange()
{
    QFETCH(quint32, typeId);
    QFETCH(QByteArray, value);
    const QByteArray variant = bytesOf([&](QDataStream &out) { out << typeId << qint8(0); }) + value;
    QString error;
    QVERIFY(ClientMessage::decode(messageText(variant), &error).isEmpty());
    QVERIFY2(error.startsWith(QLatin1String("Portal message is corrupt")), qPrintable(error));
}

// A header that ends after its type id: Qt's reader would make a variant of
// that type before finding the stream short, whatever the type. The first
// row is a fuzzer's finding (a GUI value, under bit 30); its destruction
// freed the value as another type's.
void TestHostileValues::headerCutAfterItsType_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("found: a map entry cut after type 83 under bit 30")
        << QByteArray::fromBase64("ACEAAFMAAAAAQAAAUw==").mid(1);
    QTest::newRow("GUI value") << bytesOf([](QDataStream &out) {
        out << quint32(1) << QStringLiteral("p") << quint32(QMetaType::QVector3D);
    });
    QTest::newRow("value no call carries") << bytesOf([](QDataStream &out) {
        out << quint32(1) << QStringLiteral("p") << quint32(QMetaType::QUrl);
    });
}

void TestHostileValues::headerCutAfterItsType()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(ClientMessage::decode(QString::fromLatin1(bytes.toBase64()), &error).isEmpty());
    QVERIFY2(error.startsWith(QLatin1String("Portal message is corrupt")), qPrintable(error));
}

void TestHostileValues::validValuesReadAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("wire");
    QVariantMap nested{{QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{3.5, QVariant()}}},
                       {QStringLiteral("hash"), QVariantHash{{QStringLiteral("k"), QByteArray("v")}}},
                       {QStringLiteral("strings"), QStringList{QStringLiteral("a"), QString()}},
                       {QStringLiteral("bytes"), QVariant::fromValue(QByteArrayList{"x", QByteArray()})},
                       {QStringLiteral("empty"), QVariantList()}};
    QTest::newRow("nested containers") << encoded(nested);
    QTest::newRow("null int") << encoded(QVariant(QVariant::Int));
    QTest::newRow("null list") << encoded(QVariant(QVariant::List));
    QTest::newRow("invalid") << encoded(QVariant());
    QTest::newRow("date-times") << encoded(QVariantList{
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone("Europe/Berlin")),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone(7200))});
    SystemInfo host = SystemInfo::fallback();
    QTest::newRow("registered values") << encoded(QVariantList{
        QVariant::fromValue(host), QVariant::fromValue(QList<int>{1, 2}),
        QVariant::fromValue(StringMap{{QStringLiteral("a"), QStringLiteral("b")}}),
        QVariant::fromValue(FileOperation(FileSystemError(), QVariantList{QStringLiteral("data")})),
        QVariant::fromValue(ShutdownStep::RunKiller)});
    // A signal's QVariant argument, as the signal marshaller writes it.
    const QVariant inner(QStringLiteral("held"));
    QTest::newRow("variant in a variant") << encoded(QVariantList{QVariant(QMetaType::QVariant, &inner)});
    // Qt keeps both entries of a key that comes twice.
    QTest::newRow("key twice") << bytesOf([](QDataStream &out) {
        out << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(2) << QStringLiteral("a") << QVariant(1)
            << QStringLiteral("a") << QVariant(2);
    });
}

void TestHostileValues::validValuesReadAsQtReadsThem()
{
    QFETCH(QByteArray, wire);
    QDataStream qtIn(wire);
    QVariant byQt;
    qtIn >> byQt;
    QCOMPARE(qtIn.status(), QDataStream::Ok);

    // The same value inside a message, and as an argument of its type.
    QString error;
    const ClientMessage message = ClientMessage::decode(messageText(wire), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(encoded(message.value(QStringLiteral("p"))), encoded(byQt));
    QCOMPARE(message.value(QStringLiteral("p")).isNull(), byQt.isNull());
    if (byQt.isValid()) {
        const QByteArray own = ownForm(byQt);
        QVariantList values;
        QVERIFY(ClientMessage::decodeArguments(blobOf(byQt.typeName(), own), nullptr, &values));
        QCOMPARE(ownForm(values.value(0)), own);
    }
}

// Well-formed values of types that no portal call or signal carries: the
// wire's reader reads them as Qt does, but not inside a portal message.
void TestHostileValues::valuesNoCallCarries_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("polygons") << encoded(QVariantList{QPolygon(QVector<QPoint>{QPoint(1, 2), QPoint(3, 4)}),
                                                          QPolygonF(QVector<QPointF>{QPointF(0.5, 1)})});
    QTest::newRow("colour") << encoded(QColor(10, 20, 30, 40));
    QTest::newRow("vector, in a map") << encoded(QVariantMap{{QStringLiteral("v"), QVector3D(1, 2, 3)}});
    QTest::newRow("address") << encoded(QUrl(QStringLiteral("https://example.org/")));
    const QVariant uuid(QUuid::createUuid());
    QTest::newRow("uuid, in a held variant") << encoded(QVariantList{QVariant(QMetaType::QVariant, &uuid)});
}

void TestHostileValues::valuesNoCallCarries()
{
    QFETCH(QByteArray, wire);
    QDataStream qtIn(wire);
    QVariant byQt;
    qtIn >> byQt;
    QCOMPARE(qtIn.status(), QDataStream::Ok);
    QDataStream wireIn(wire);
    QVariant byWire;
    Wire::read(wireIn, byWire);
    QCOMPARE(wireIn.status(), QDataStream::Ok);
    QCOMPARE(encoded(byWire), encoded(byQt));

    QString error;
    QVERIFY(ClientMessage::decode(messageText(wire), &error).isEmpty());
    QVERIFY2(error.startsWith(QLatin1String("Portal message is corrupt")), qPrintable(error));
    QVERIFY(!ClientMessage::decodeArguments(blobOf(byQt.typeName(), ownForm(byQt)), nullptr, nullptr));
}

// A name on the wire's list that names no registered type would keep that
// type's values out of every message.
void TestHostileValues::wireTypeNamesAreRegistered()
{
    for (const QByteArray &name : PortalTypes::wireTypeNames()) {
        const int type = QMetaType::type(name.constData());
        QVERIFY2(type != QMetaType::UnknownType, name.constData());
        QVERIFY2(PortalTypes::crossesWire(type), name.constData());
    }
}

void TestHostileValues::unknownEnumCodes_data()
{
    QTest::addColumn<QByteArray>("typeName");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<int>("code");
    const QByteArray step = "ShutdownStep::Enum";
    QTest::newRow("last step") << step << codeBytes(13) << true << 13;
    QTest::newRow("step after the last") << step << codeBytes(14) << false << 0;
    QTest::newRow("negative step") << step << codeBytes(-1) << false << 0;
    QTest::newRow("step in the high bits") << step << codeBytes(0x100000003LL) << true << 3;
    const QByteArray error = "FileSystemError";
    QTest::newRow("rename failed") << error << codeBytes(64) + bytesOf([](QDataStream &out) { out << QString(); }) << true << 64;
    QTest::newRow("two codes at once") << error << codeBytes(3) + bytesOf([](QDataStream &out) { out << QString(); }) << true
                                       << int(FileSystemError::OtherError);
    QTest::newRow("negative code") << error << codeBytes(-1) + bytesOf([](QDataStream &out) { out << QString(); }) << true
                                   << int(FileSystemError::OtherError);
}

void TestHostileValues::unknownEnumCodes()
{
    QFETCH(QByteArray, typeName);
    QFETCH(QByteArray, value);
    QFETCH(bool, reads);
    QFETCH(int, code);
    QDataStream in(variantBytes(typeName, value));
    QVariant read;
    in >> read;
    QCOMPARE(in.status(), reads ? QDataStream::Ok : QDataStream::ReadCorruptData);
    if (reads)
        QCOMPARE(codeOf(typeName, read), code);
    // A portal message carrying it reads, or is refused, alike.
    QString error;
    const ClientMessage message = ClientMessage::decode(messageText(variantBytes(typeName, value)), &error);
    QCOMPARE(error.isEmpty(), reads);
    if (reads)
        QCOMPARE(codeOf(typeName, message.value(QStringLiteral("p"))), code);
}

CORVETH_TEST_MAIN(TestHostileValues)

#include "tst_hostilevalues.moc"
