// Remote connection entries: their defaults and identity, their variant and
// queued-signal forms, the editor rules, the list model (checked by Qt's model
// tester) and the two-line delegate.

#include "remote/remotelaunchsettingsitemdelegate.h"
#include "remote/remotelaunchsettingsmodel.h"
#include "remote/values/remotelaunchsettings.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each call constructs one entry and so uses up one id; two calls with the same texts still give
// two different entries. Leaving out the path keeps it a null string, as in a default entry.
RemoteLaunchSettings sample(const QString &name, const QString &host, const QString &path = QString())
{
    RemoteLaunchSettings entry;
    entry.connectionName = name;
    entry.hostName = host;
    entry.installDirectory = path;
    return entry;
}

// Gives every field that has a default a value different from it, for example 45 against -30 for
// the keep-alive interval, so a field dropped by a copy, a variant or the model shows up in
// sameFields(). A new field of the entry needs a non-default value here too.
RemoteLaunchSettings fullSample()
{
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("Cluster");
    entry.hostName = QStringLiteral("me@gateway me@cluster");
    entry.installDirectory = QStringLiteral("/opt/suite");
    entry.privateKeyPath = QStringLiteral("%HOME%/.ssh/id_ed25519");
    entry.remoteScript = QStringLiteral("/home/me/modules.sh");
    entry.configFilename = QStringLiteral("/etc/suite/system.conf");
    entry.alwaysLookForSourceFilesLocally = true;
    entry.proxyThroughLoginNode = true;
    entry.keepAliveInterval = 45;
    return entry;
}

// Compares the id as well as the contents, so it tells a copy from a lookalike. QString's ==
// treats null and empty text as equal, which is why defaults() checks isNull() by itself. A field
// missing from this list would go untested wherever copies are compared.
bool sameFields(const RemoteLaunchSettings &a, const RemoteLaunchSettings &b)
{
    return a.id == b.id && a.connectionName == b.connectionName && a.hostName == b.hostName
        && a.installDirectory == b.installDirectory && a.privateKeyPath == b.privateKeyPath
        && a.remoteScript == b.remoteScript && a.configFilename == b.configFilename
        && a.alwaysLookForSourceFilesLocally == b.alwaysLookForSourceFilesLocally
        && a.proxyThroughLoginNode == b.proxyThroughLoginNode
        && a.keepAliveInterval == b.keepAliveInterval;
}

// Keeps the list's order, so comparing two results checks which entries are there and where they
// stand in one step.
QList<int> idsOf(const QList<RemoteLaunchSettings> &list)
{
    QList<int> ids;
    for (const RemoteLaunchSettings &entry : list)
        ids << entry.id;
    return ids;
}

// Sets or clears environment variables for one scope, restoring them after.
class EnvironmentOverride
{
public:
    void set(const char *name, const QByteArray &value)
    {
        // The old value has to be read before qputenv() replaces it, or the destructor would put
        // back the override itself.
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    // Runs on every way out of the scope, including the early return that a failing QCOMPARE or
    // QVERIFY makes, so later tests see the environment as it was.
    ~EnvironmentOverride()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name.constData(), saved.value);
            else
                qunsetenv(saved.name.constData());
        }
    }

private:
    // The value alone can't say whether a variable was empty or absent, so wasSet decides between
    // qputenv() and qunsetenv() on restore. The name is held as a QByteArray, a copy that doesn't
    // depend on the caller's pointer.
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    void remember(const char *name)
    {
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    QList<Saved> m_saved;
};

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void entry(const RemoteLaunchSettings &settings);
    void entries(const QList<RemoteLaunchSettings> &settings);
};

// A palette whose groups and roles are told apart by colour.
QPalette distinctPalette()
{
    QPalette palette;
    const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    // The loop index goes into the red part of the two fill colours: Base is (10, 200, 10) for
    // Active, (11, 200, 10) for Inactive and (12, 200, 10) for Disabled. A delegate that picks the
    // wrong group is therefore off by one step of red, which an exact pixel comparison catches.
    for (int g = 0; g < 3; ++g) {
        palette.setColor(groups[g], QPalette::Base, QColor(10 + g, 200, 10));
        palette.setColor(groups[g], QPalette::Highlight, QColor(10 + g, 10, 200));
        palette.setColor(groups[g], QPalette::Text, QColor(250, 250, 250 - g));
        palette.setColor(groups[g], QPalette::HighlightedText, QColor(250, 250 - g, 250));
    }
    return palette;
}

QStyleOptionViewItem itemOption(const QSize &size, QStyle::State state)
{
    QStyleOptionViewItem option;
    // The item starts at the origin, so item coordinates and image coordinates are the same in the
    // pixel checks.
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    option.palette = distinctPalette();
    option.font = QApplication::font();
    return option;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() ahead of the
// tests, and pairs each test with the _data slot of the same name. The id counter is shared by the
// whole process, so apart from initTestCase() the tests compare ids only with each other, never
// with fixed numbers.
class TestRemoteLaunchSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void copiesKeepIdentity();
    void displayName_data();
    void displayName();
    void variantAndQueuedSignals();
    void hostTemplate_data();
    void hostTemplate();
    void normalizedInstallDirectory_data();
    void normalizedInstallDirectory();

    void modelRowsAndRoles();
    void modelRemoveRows_data();
    void modelRemoveRows();
    void modelEditingSignals();
    void modelInvalidIndexes();

    void delegateSizeHint();
    void delegateFillColour_data();
    void delegateFillColour();
    void delegatePaintsDisplayName();
    void delegatePaintsOddEntries_data();
    void delegatePaintsOddEntries();
};

void TestRemoteLaunchSettings::initTestCase()
{
    // Nothing in this program has made an entry yet: the counter starts at 0
    // and is advanced before use.
    RemoteLaunchSettings first;
    // The second object shows that the counter moves by exactly one for each construction.
    RemoteLaunchSettings second;
    QCOMPARE(first.id, 1);
    QCOMPARE(second.id, 2);
}

void TestRemoteLaunchSettings::defaults()
{
    const RemoteLaunchSettings entry;
    // isNull() is stricter than isEmpty(): a default of "" would fail here.
    QVERIFY(entry.connectionName.isNull());
    QVERIFY(entry.hostName.isNull());
    QVERIFY(entry.installDirectory.isNull());
    QVERIFY(entry.privateKeyPath.isNull());
    QVERIFY(entry.remoteScript.isNull());
    QVERIFY(entry.configFilename.isNull());
    QCOMPARE(entry.alwaysLookForSourceFilesLocally, false);
    QCOMPARE(entry.proxyThroughLoginNode, false);
    QCOMPARE(entry.keepAliveInterval, -30);
    QVERIFY(!entry.isKeepAliveEnabled());

    // The boundary lies just above zero: -30 and 0 count as off, 1 as on.
    RemoteLaunchSettings zero;
    zero.keepAliveInterval = 0;
    QVERIFY(!zero.isKeepAliveEnabled());
    zero.keepAliveInterval = 1;
    QVERIFY(zero.isKeepAliveEnabled());

    // Each construction takes the next id.
    const RemoteLaunchSettings next;
    // If entry took id n, zero took n + 1 and next takes n + 2. Constructing another entry
    // anywhere between them would break this sum.
    QCOMPARE(next.id, entry.id + 2);
}

void TestRemoteLaunchSettings::copiesKeepIdentity()
{
    const RemoteLaunchSettings original = fullSample();

    const RemoteLaunchSettings copied(original);
    QVERIFY(sameFields(copied, original));

    // This object draws an id of its own when constructed, so the assignment has to overwrite the
    // id along with the other fields for the check to pass.
    RemoteLaunchSettings assigned;
    assigned = original;
    QVERIFY(sameFields(assigned, original));

    // The move takes from a second copy because a moved-from object can't be relied on for
    // comparison; original stays intact.
    RemoteLaunchSettings source = original;
    const RemoteLaunchSettings moved(std::move(source));
    QVERIFY(sameFields(moved, original));

    // Entries equal in every text are still different connections; a copy
    // whose texts differ is still the same connection.
    RemoteLaunchSettings twin = sample(original.connectionName, original.hostName);
    QVERIFY(twin.id != original.id);
    RemoteLaunchSettings edited = original;
    edited.hostName = QStringLiteral("elsewhere");
    QCOMPARE(edited.id, original.id);

    // Renumbering a duplicate gives an id no entry has had.
    RemoteLaunchSettings duplicate = original;
    // nextId() advances the counter and returns the new value. With original at n, assigned took n
    // + 1 and twin n + 2, while the copies and the move took none, so duplicate gets n + 3 and the
    // temporary in the last check n + 4.
    duplicate.id = RemoteLaunchSettings::nextId();
    QVERIFY(duplicate.id > twin.id);
    QCOMPARE(RemoteLaunchSettings().id, duplicate.id + 1);
}

void TestRemoteLaunchSettings::displayName_data()
{
    // Qt Test turns bare string literals in a row into QString, so these columns have to be
    // declared as QString; a row whose types don't match its columns is a fatal test error.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named") << "Cluster" << "me@cluster" << "Cluster";
    QTest::newRow("unnamed") << "" << "me@cluster" << "me@cluster";
    QTest::newRow("null name") << QString() << "gw cluster" << "gw cluster";
    // Only an empty name falls back to the host. Nothing is trimmed, so a single space is shown as
    // it is.
    QTest::newRow("blank name is a name") << " " << "me@cluster" << " ";
    QTest::newRow("nothing") << "" << "" << "";
}

void TestRemoteLaunchSettings::displayName()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(QString, expected);
    QCOMPARE(sample(name, host).displayName(), expected);
}

void TestRemoteLaunchSettings::variantAndQueuedSignals()
{
    // A lookup by name has to find the same id as the lookup by type. QMetaType::type() returns
    // UnknownType for a name that isn't registered, and queued connections and variants depend on
    // that registration.
    QCOMPARE(QMetaType::type("RemoteLaunchSettings"), qMetaTypeId<RemoteLaunchSettings>());
    QCOMPARE(QMetaType::type("QList<RemoteLaunchSettings>"), qMetaTypeId<QList<RemoteLaunchSettings>>());

    const RemoteLaunchSettings original = fullSample();
    const QVariant variant = QVariant::fromValue(original);
    QCOMPARE(QByteArray(variant.typeName()), QByteArray("RemoteLaunchSettings"));
    QVERIFY(sameFields(variant.value<RemoteLaunchSettings>(), original));

    // Queued delivery copies the values through the meta-type system.
    Emitter emitter;
    RemoteLaunchSettings received;
    QList<RemoteLaunchSettings> receivedList;
    // The lambdas write to locals by reference and run only when the event loop delivers them to
    // this object, so the function has to wait for them before it reads the results.
    connect(&emitter, &Emitter::entry, this,
            [&](const RemoteLaunchSettings &settings) { received = settings; }, Qt::QueuedConnection);
    connect(&emitter, &Emitter::entries, this,
            [&](const QList<RemoteLaunchSettings> &list) { receivedList = list; }, Qt::QueuedConnection);
    // A spy records during the emit itself, not through the event queue, and keeps the arguments
    // as variants. It is invalid if the signal can't be found or an argument type isn't
    // registered.
    QSignalSpy entrySpy(&emitter, &Emitter::entry);
    QSignalSpy listSpy(&emitter, &Emitter::entries);
    QVERIFY(entrySpy.isValid() && listSpy.isValid());

    const QList<RemoteLaunchSettings> list{original, sample("b", "other")};
    emit emitter.entry(original);
    emit emitter.entries(list);
    // Waiting for the list is enough: queued calls to one receiver arrive in the order they were
    // emitted, so received has been set by the time receivedList holds its two entries.
    QVERIFY(TestSupport::waitUntil([&] { return receivedList.size() == 2; }));
    QVERIFY(sameFields(received, original));
    QCOMPARE(idsOf(receivedList), idsOf(list));
    QVERIFY(sameFields(entrySpy.at(0).at(0).value<RemoteLaunchSettings>(), original));
}

void TestRemoteLaunchSettings::hostTemplate_data()
{
    QTest::addColumn<QByteArray>("logname");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<QString>("expected");
    // A null array stands for an unset variable.
    QTest::newRow("LOGNAME first") << QByteArray("ann") << QByteArray("bob") << QByteArray("cy") << "ann@<hostname>";
    // QByteArray("") is empty but not null, so the test sets LOGNAME to an empty value instead of
    // removing it. Such a variable is passed over and USER supplies the name.
    QTest::newRow("empty LOGNAME") << QByteArray("") << QByteArray("bob") << QByteArray("cy") << "bob@<hostname>";
    QTest::newRow("USERNAME last") << QByteArray() << QByteArray() << QByteArray("cy") << "cy@<hostname>";
    // With no variable to draw on, the user part is a placeholder like the host part, and the
    // template keeps its shape.
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << "<user>@<hostname>";
}

void TestRemoteLaunchSettings::hostTemplate()
{
    QFETCH(QByteArray, logname);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, username);
    QFETCH(QString, expected);

    // Declared before the first check that can return early, so its destructor undoes the
    // overrides even when a comparison fails.
    EnvironmentOverride environment;
    const QPair<const char *, QByteArray> values[] = {{"LOGNAME", logname}, {"USER", user}, {"USERNAME", username}};
    for (const auto &value : values) {
        // The test is isNull() and not isEmpty(), because an unset variable and one set to nothing
        // are separate rows in the table.
        if (value.second.isNull())
            environment.unset(value.first);
        else
            environment.set(value.first, value.second);
    }

    const QString hostTemplate = RemoteLaunchSettings::hostTemplate();
    QCOMPARE(hostTemplate, expected);
    // An untouched template counts as no host, just like a null text. The same template has to be
    // passed as the second argument, since it depends on the environment at the time it was built.
    QVERIFY(!RemoteLaunchSettings::isHostEntered(hostTemplate, hostTemplate));
    QVERIFY(!RemoteLaunchSettings::isHostEntered(QString(), hostTemplate));
    QVERIFY(RemoteLaunchSettings::isHostEntered(QStringLiteral("me@cluster"), hostTemplate));
}

void TestRemoteLaunchSettings::normalizedInstallDirectory_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The rows together give the rule: a last part named bin, lib or libexec is cut off, and if
    // the part before the last has such a name, both go. "/opt/suite/libexec/tool" thus loses
    // "libexec/tool" and leaves "/opt/suite".
    QTest::newRow("bin dir") << "/opt/suite/bin" << "/opt/suite";
    QTest::newRow("bin dir with slash") << "/opt/suite/bin/" << "/opt/suite";
    QTest::newRow("program in libexec") << "/opt/suite/libexec/tool" << "/opt/suite";
    QTest::newRow("program in bin") << "/opt/suite/bin/corveth" << "/opt/suite";
    QTest::newRow("lib dir") << "/opt/suite/lib" << "/opt/suite";
    QTest::newRow("doubled slashes") << "//opt//suite//bin//" << "/opt/suite";
    QTest::newRow("root stays") << "/opt/suite" << "/opt/suite";
    // A path with nothing to cut keeps its trailing slash, while "/opt/suite/bin/" above ends
    // without one because the cut removes everything after "suite".
    QTest::newRow("root keeps its slash") << "/opt/suite/" << "/opt/suite/";
    QTest::newRow("trimmed") << "  /opt/suite \t" << "/opt/suite";
    QTest::newRow("trimmed bin") << " /opt/suite/bin\n" << "/opt/suite";
    // When the cut leaves nothing at all, the result is the root directory and not an empty text,
    // for "bin" and for "lib/x" alike.
    QTest::newRow("bin alone") << "bin" << "/";
    QTest::newRow("lib/x") << "lib/x" << "/";
    QTest::newRow("case matters") << "/opt/suite/Bin" << "/opt/suite/Bin";
    QTest::newRow("lib64 is not lib") << "/opt/suite/lib64" << "/opt/suite/lib64";
    // Here bin is third from the end. Only the last two parts are looked at, so the path stays
    // whole.
    QTest::newRow("bin deeper up") << "/opt/bin/suite/tool" << "/opt/bin/suite/tool";
    QTest::newRow("home relative") << "~/suite/bin" << "~/suite";
    // A relative path stays relative; no leading slash is added as long as something is left.
    QTest::newRow("relative") << "suite/libexec/tool" << "suite";
    QTest::newRow("empty") << "" << "";
    // Blank input is trimmed to nothing and stays empty. It must not become "/", which is the
    // answer only when a directory part was cut off.
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("slash") << "/" << "/";
}

void TestRemoteLaunchSettings::normalizedInstallDirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(RemoteLaunchSettings::normalizedInstallDirectory(typed), expected);
}

void TestRemoteLaunchSettings::modelRowsAndRoles()
{
    QList<RemoteLaunchSettings> source{sample("Cluster", "me@cluster", "/opt/a"), sample("", "gw node", "/opt/b")};
    // The model is a local with a parent. It is destroyed at the end of the scope and leaves the
    // parent's child list then, so the parent doesn't delete it again.
    RemoteLaunchSettingsModel model(source, this);
    // The tester watches the model's signals and re-checks its structure on every change,
    // reporting violations as failures of the running test. It is declared after the model so that
    // it is destroyed first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The model works on its own copy.
    source[0].hostName = QStringLiteral("changed");
    source.append(sample("c", "c"));

    QCOMPARE(model.rowCount(), 2);
    // QAbstractListModel makes columnCount() private, so the call has to go through the base
    // class.
    QCOMPARE(static_cast<QAbstractItemModel &>(model).columnCount(), 1);
    // Rows of a flat list have no children; a model that answered 2 here would look like an
    // endless tree to a view.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QVERIFY(!model.index(0, 1).isValid());
    QVERIFY(!model.index(2, 0).isValid());

    const QModelIndex first = model.index(0, 0);
    const QModelIndex second = model.index(1, 0);
    // The display role is the host, not the display name.
    QCOMPARE(first.data(Qt::DisplayRole), QVariant(QStringLiteral("me@cluster")));
    QCOMPARE(second.data(Qt::DisplayRole), QVariant(QStringLiteral("gw node")));
    // One role carries the whole entry, so a reader such as the delegate can get every field from
    // a plain index without knowing the model's class.
    const QVariant whole = first.data(Qt::UserRole);
    QCOMPARE(whole.userType(), qMetaTypeId<RemoteLaunchSettings>());
    QCOMPARE(whole.value<RemoteLaunchSettings>().id, source.at(0).id);
    QCOMPARE(whole.value<RemoteLaunchSettings>().installDirectory, QStringLiteral("/opt/a"));
    // Roles the model doesn't serve must give an invalid variant. The message names the role, as
    // the loop would otherwise hide which one failed.
    for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::UserRole) + 1})
        QVERIFY2(!first.data(role).isValid(), qPrintable(QString::number(role)));

    // The extra parentheses are needed: the comma inside the braces would otherwise split the
    // macro's arguments.
    QCOMPARE(idsOf(model.settingsList()), (QList<int>{source.at(0).id, source.at(1).id}));
    QCOMPARE(model.settingsAt(second).hostName, QStringLiteral("gw node"));
    QCOMPARE(model.settingsAt(second).id, source.at(1).id);
}

void TestRemoteLaunchSettings::modelRemoveRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QList<int>>("remaining"); // positions in the original list
    QTest::newRow("past the end") << 2 << 1 << false << QList<int>{0, 1};
    // Row 1 with a count of 2 would reach row 2, one past the end. The request is refused as a
    // whole and not cut down to the one row that exists.
    QTest::newRow("too many") << 1 << 2 << false << QList<int>{0, 1};
    QTest::newRow("negative row") << -1 << 1 << false << QList<int>{0, 1};
    // Removing zero rows reports false and emits nothing, the same as a request out of range.
    QTest::newRow("nothing") << 0 << 0 << false << QList<int>{0, 1};
    QTest::newRow("negative count") << 1 << -1 << false << QList<int>{0, 1};
    QTest::newRow("first") << 0 << 1 << true << QList<int>{1};
    QTest::newRow("last") << 1 << 1 << true << QList<int>{0};
    QTest::newRow("all") << 0 << 2 << true << QList<int>{};
}

void TestRemoteLaunchSettings::modelRemoveRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, removed);
    QFETCH(QList<int>, remaining);

    const QList<RemoteLaunchSettings> source{sample("a", "ha"), sample("b", "hb")};
    RemoteLaunchSettingsModel model(source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy rowsRemoved(&model, &QAbstractItemModel::rowsRemoved);

    QCOMPARE(model.removeRows(row, count), removed);

    QList<int> expectedIds;
    // The table holds positions because ids are drawn anew for each data row; here they are turned
    // into the ids of this run.
    for (int position : remaining)
        expectedIds << source.at(position).id;
    QCOMPARE(idsOf(model.settingsList()), expectedIds);
    QCOMPARE(model.rowCount(), remaining.size());
    // A removal is announced once for the whole range, not once per row, and a refused one not at
    // all. The next check also catches a begin signal without its end.
    QCOMPARE(rowsRemoved.count(), removed ? 1 : 0);
    QCOMPARE(aboutToRemove.count(), rowsRemoved.count());
    if (removed) {
        // The signal's arguments are parent, first row and last row, with the last row included:
        // for row 0 and count 2 they are 0 and 1.
        QCOMPARE(rowsRemoved.at(0).at(1).toInt(), row);
        QCOMPARE(rowsRemoved.at(0).at(2).toInt(), row + count - 1);
    }
}

void TestRemoteLaunchSettings::modelEditingSignals()
{
    RemoteLaunchSettingsModel model({sample("a", "ha"), sample("b", "hb")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // Appending announces the new last row and answers its index.
    const RemoteLaunchSettings third = sample("c", "hc", "/opt/c");
    const QModelIndex thirdIndex = model.appendSettings(third);
    QCOMPARE(thirdIndex, model.index(2, 0));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QVERIFY(sameFields(model.settingsAt(thirdIndex), third));

    // Replacing overwrites every field, the id included, and announces the row.
    RemoteLaunchSettings replacement = fullSample();
    model.replaceSettings(model.index(1, 0), replacement);
    QCOMPARE(changed.count(), 1);
    // dataChanged carries the top left and bottom right index; both being row 1 means that only
    // the replaced row is announced.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 0));
    QVERIFY(sameFields(model.settingsAt(model.index(1, 0)), replacement));
    QCOMPARE(model.index(1, 0).data().toString(), replacement.hostName);

    // Moving an entry up is a swap of two rows; each entry keeps its id.
    const QList<RemoteLaunchSettings> before = model.settingsList();
    const QModelIndex upper = model.index(1, 0);
    const QModelIndex lower = model.index(2, 0);
    // The upper entry has to be copied out before the first replacement, which overwrites its row.
    // Between the two calls both rows hold the lower entry, id included, so the model must not
    // insist on unique ids.
    const RemoteLaunchSettings upperEntry = model.settingsAt(upper);
    model.replaceSettings(upper, model.settingsAt(lower));
    model.replaceSettings(lower, upperEntry);
    QCOMPARE(idsOf(model.settingsList()), (QList<int>{before.at(0).id, before.at(2).id, before.at(1).id}));
    // One change from the replacement above and two from the swap.
    QCOMPARE(changed.count(), 3);

    // Removing through an index.
    model.removeSettings(model.index(0, 0));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(idsOf(model.settingsList()), (QList<int>{before.at(2).id, before.at(1).id}));
    // Each removal asks for a new index, because plain model indexes aren't kept up to date when
    // rows go away.
    model.removeSettings(model.index(1, 0));
    model.removeSettings(model.index(0, 0));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(removed.count(), 3);

    // An emptied model takes new rows again.
    const QModelIndex again = model.appendSettings(third);
    QCOMPARE(again, model.index(0, 0));
    QCOMPARE(model.rowCount(), 1);
}

void TestRemoteLaunchSettings::modelInvalidIndexes()
{
    RemoteLaunchSettingsModel model({sample("a", "ha")});
    // Its second row gives an index that is valid in its own right but belongs to another model, a
    // case that a mere isValid() check would let through.
    RemoteLaunchSettingsModel other({sample("b", "hb"), sample("c", "hc")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    const int kept = model.settingsList().at(0).id;

    // An index that names no row of this model gives a fresh default entry.
    const int idBefore = RemoteLaunchSettings::nextId();
    const RemoteLaunchSettings none = model.settingsAt(QModelIndex());
    QCOMPARE(none.id, idBefore + 1);
    QVERIFY(none.hostName.isNull());
    QCOMPARE(none.keepAliveInterval, -30);
    QVERIFY(model.settingsAt(other.index(1, 0)).hostName.isNull());
    QVERIFY(!model.data(other.index(1, 0), Qt::UserRole).isValid());

    // ... and edits through such an index change nothing.
    model.replaceSettings(QModelIndex(), fullSample());
    model.replaceSettings(other.index(1, 0), fullSample());
    model.removeSettings(QModelIndex());
    model.removeSettings(other.index(1, 0));
    // Rows of a list have no children, so a removal below a valid parent is refused even though
    // row 0 exists at the top level.
    QVERIFY(!model.removeRows(0, 1, model.index(0, 0)));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(idsOf(model.settingsList()), QList<int>{kept});
    QCOMPARE(other.rowCount(), 2);
}

void TestRemoteLaunchSettings::delegateSizeHint()
{
    RemoteLaunchSettingsModel model({sample("a", "ha", "/opt/a"), sample("", "")});
    RemoteLaunchSettingsItemDelegate delegate;
    QFont font = QApplication::font();
    // A fixed point size makes the expected fonts known whatever the application font is.
    font.setPointSize(10);
    QStyleOptionViewItem option = itemOption(QSize(200, 40), QStyle::State_Enabled);
    option.font = font;

    QFont large = font;
    large.setPointSize(12);
    QFont small = font;
    small.setPointSize(8);
    // The height is one line in a font two points larger, one line two points smaller, and 6
    // pixels of spacing. If those fonts were 19 and 13 pixels high, the hint would be 38. The
    // second model row has no texts and must get the same height, so rows don't vary with their
    // content.
    const int expected = QFontMetrics(large).height() + QFontMetrics(small).height() + 6;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QSize hint = delegate.sizeHint(option, model.index(row, 0));
        QCOMPARE(hint.height(), expected);
        QVERIFY(hint.width() >= 0);
    }
}

void TestRemoteLaunchSettings::delegateFillColour_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("expected");
    const QPalette palette = distinctPalette();
    const int enabled = QStyle::State_Enabled;
    const int active = QStyle::State_Active;
    const int selected = QStyle::State_Selected;
    QTest::newRow("active") << (enabled | active) << palette.color(QPalette::Active, QPalette::Base);
    QTest::newRow("inactive") << enabled << palette.color(QPalette::Inactive, QPalette::Base);
    // Active without Enabled still means the Disabled group, so the enabled flag has to be tested
    // before the active one. Expected is (12, 200, 10).
    QTest::newRow("disabled") << int(active) << palette.color(QPalette::Disabled, QPalette::Base);
    QTest::newRow("selected active") << (enabled | active | selected)
                                     << palette.color(QPalette::Active, QPalette::Highlight);
    // Selection swaps Base for Highlight but leaves the choice of group alone, which gives (11,
    // 10, 200) here.
    QTest::newRow("selected inactive") << (enabled | selected)
                                       << palette.color(QPalette::Inactive, QPalette::Highlight);
    QTest::newRow("selected disabled") << int(selected) << palette.color(QPalette::Disabled, QPalette::Highlight);
}

void TestRemoteLaunchSettings::delegateFillColour()
{
    QFETCH(int, state);
    QFETCH(QColor, expected);

    // An entry without texts leaves the whole item in its fill colour.
    RemoteLaunchSettingsModel model({sample("", "")});
    RemoteLaunchSettingsItemDelegate delegate;
    QImage image(120, 40, QImage::Format_ARGB32);
    // Black is none of the palette's fill colours, so a pixel the delegate leaves unpainted fails
    // the comparison.
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, itemOption(image.size(), QStyle::State(state)), model.index(0, 0));
    }
    // Two points in the middle of the upper and lower line areas and two opposite corners show
    // that the fill reaches the whole 120 by 40 rectangle, edges included.
    QCOMPARE(image.pixelColor(60, 10), expected);
    QCOMPARE(image.pixelColor(60, 30), expected);
    QCOMPARE(image.pixelColor(0, 0), expected);
    QCOMPARE(image.pixelColor(119, 39), expected);
}

void TestRemoteLaunchSettings::delegatePaintsDisplayName()
{
    // The first line carries the name, else the host; the second line the
    // installation directory.
    const QColor background = distinctPalette().color(QPalette::Active, QPalette::Base);
    // Returns whether any pixel in one half differs from the fill colour. The background is taken
    // from the Active group's Base, so the state passed to paint() has to stay enabled, active and
    // unselected, or every pixel would count as ink.
    auto inked = [&](const RemoteLaunchSettings &entry, bool upperHalf) {
        RemoteLaunchSettingsModel model({entry});
        RemoteLaunchSettingsItemDelegate delegate;
        QImage image(300, 48, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            delegate.paint(&painter, itemOption(image.size(), QStyle::State_Enabled | QStyle::State_Active),
                           model.index(0, 0));
        }
        // The upper half covers rows 0 to 21 and the lower one rows 26 to 47. The four rows
        // between belong to neither, so a stroke near the middle isn't credited to the wrong line.
        const int top = upperHalf ? 0 : 26;
        for (int y = top; y < top + 22; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };
    QVERIFY(inked(sample("Cluster", ""), true));
    QVERIFY(inked(sample("", "me@cluster"), true));
    QVERIFY(!inked(sample("", ""), true));
    // A host hidden behind a name isn't moved to the second line; without a directory that line
    // stays blank.
    QVERIFY(!inked(sample("Cluster", "me@cluster"), false));
    QVERIFY(inked(sample("", "", "/opt/suite"), false));
}

void TestRemoteLaunchSettings::delegatePaintsOddEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("state");
    const QString longText = QString(5000, QLatin1Char('x')) + QStringLiteral(" tail");
    const int normal = QStyle::State_Enabled | QStyle::State_Active;
    // The focused state is also selected, so these rows go through the highlight colours and any
    // focus drawing together.
    const int focused = normal | QStyle::State_HasFocus | QStyle::State_Selected;
    QTest::newRow("empty") << "" << "" << "" << QSize(200, 40) << normal;
    QTest::newRow("long texts") << longText << longText << longText << QSize(200, 40) << normal;
    QTest::newRow("long focused") << longText << longText << longText << QSize(200, 40) << focused;
    // At 3 by 3 pixels there is less room than the text and its spacing need, so widths and
    // heights worked out from the rectangle can drop to zero or below.
    QTest::newRow("tiny rect") << "name" << "host" << "/opt" << QSize(3, 3) << focused;
    QTest::newRow("empty rect") << "name" << "host" << "/opt" << QSize(0, 0) << focused;
    // The texts are written as UTF-8 bytes so that they don't depend on the source file's
    // encoding. A hex escape runs on through every following hex digit, so the letter after one
    // must not be such a digit.
    QTest::newRow("unicode") << QString::fromUtf8("R\xc3\xa9seau \xe2\x9c\x93") << "h" << "/\xc3\xa9" << QSize(200, 40)
                             << focused;
}

void TestRemoteLaunchSettings::delegatePaintsOddEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, state);

    RemoteLaunchSettingsModel model({sample(name, host, path)});
    // A model whose rows hold no entry at all: the delegate draws a default one.
    QStandardItemModel foreign;
    // appendRow() hands the item over to the model, which deletes it.
    foreign.appendRow(new QStandardItem(QStringLiteral("not an entry")));
    // The role the entry is read from is filled, but with a plain string, so a conversion to an
    // entry must fail cleanly. The second row leaves the role unset.
    foreign.item(0)->setData(QStringLiteral("text"), Qt::UserRole);
    foreign.appendRow(new QStandardItem());

    RemoteLaunchSettingsItemDelegate delegate;
    // An image of size 0 by 0 is null and a painter can't start on it, so the canvas is at least
    // one pixel each way while the option keeps the empty rectangle under test.
    QImage image(QSize(qMax(size.width(), 1), qMax(size.height(), 1)), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QStyleOptionViewItem option = itemOption(size, QStyle::State(state));
    // All four indexes are painted with the same painter, so state that one call left behind would
    // carry over to the next and reach the checks at the end. The last index is invalid and
    // belongs to no model.
    for (const QModelIndex &index : {model.index(0, 0), foreign.index(0, 0), foreign.index(1, 0), QModelIndex()}) {
        delegate.paint(&painter, option, index);
        QVERIFY(delegate.sizeHint(option, index).height() > 0);
    }
    // The painter's state is left as it was found.
    QCOMPARE(painter.pen().color(), QColor(Qt::black));
    // The delegate draws in fonts of other sizes, so this holds only if it restores the painter's
    // font after each call.
    QCOMPARE(painter.font(), QFont());
    // settingsOf() is static and answers a default entry when the index holds none, which is what
    // lets paint() and sizeHint() accept any index.
    QVERIFY(RemoteLaunchSettingsItemDelegate::settingsOf(foreign.index(0, 0)).hostName.isNull());
    QCOMPARE(RemoteLaunchSettingsItemDelegate::settingsOf(model.index(0, 0)).hostName, host);
}

// The generated moc code is included at the very end because Emitter and the test class are
// defined in a source file; it needs both definitions complete above it.
CORVETH_TEST_MAIN(TestRemoteLaunchSettings)

#include "tst_remotelaunchsettings.moc"
