// The words of each programming model, in every capitalisation, number and
// qualification asked for, read from the configured MPI description, and
// the coalesced change signal when the configured implementation is set.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "config/kyrconfig.h"
#include "configtestsupport.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "portal/portalservices.h"
#include "testmain.h"

// The tests share one configuration object: each sets an MPI name on it, then asks the static
// functions of Nomenclature. Since each sets the name it needs first, none relies on the model an
// earlier one left behind.
class TestNomenclature : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wordsOfEachModel_data();
    void wordsOfEachModel();
    void modelTests();
    void changedFiresOnceFromTheEventLoop();

private:
    QTemporaryDir m_dir;
    // Has no parent, so cleanupTestCase deletes it. The folder holding its two files goes later,
    // with the test object.
    KyrConfig *m_config = nullptr;
};

void TestNomenclature::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Installed before a name is set, because the descriptions the words are read from come from
    // the far side that this portal plays.
    ScriptedLocalPortal::install();
    // The configuration exists before the words' object, as at start-up.
    m_config = new KyrConfig(m_dir.filePath(QStringLiteral("system.config")),
                             m_dir.filePath(QStringLiteral("user.config")));
    QVERIFY(Nomenclature::instance());
}

void TestNomenclature::cleanupTestCase()
{
    // Qt Test runs this even when initTestCase fails; if the folder check failed the pointer is
    // still null, and deleting null does nothing.
    delete m_config;
}

void TestNomenclature::wordsOfEachModel_data()
{
    // term: p processes, r ranks, t threads, g groups, m model name. The
    // flags: capitalised, plural, the third argument (model prefix,
    // qualified or combined) and fallback; groupsTerm ignores the third.
    QTest::addColumn<QString>("mpi");
    QTest::addColumn<char>("term");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expected");
    // The row's name is built from its inputs, for example "openmpi p CP-F", so a failure shows
    // the whole question. The column types must match the QFETCH types exactly, hence the
    // conversions to QString.
    auto row = [](const char *mpi, char term, const char *flags, const char *expected) {
        QTest::addRow("%s %c %s", mpi, term, flags) << QString::fromLatin1(mpi) << term << QString::fromLatin1(flags)
                                                    << QString::fromLatin1(expected);
    };
    // Traced through wordsOfEachModel: "CP-F" becomes processesTerm(true, true, false, true),
    // which gives "Processes"; an M in third place adds the "MPI" prefix.
    row("openmpi", 'p', "CP-F", "Processes");
    row("openmpi", 'p', "CPMF", "MPI Processes");
    row("openmpi", 'p', "--M-", "MPI process");
    row("openmpi", 'r', "-P--", "ranks");
    row("openmpi", 'r', "C-M-", "MPI Rank");
    row("openmpi", 't', "-P--", "threads");
    row("openmpi", 't', "CPQ-", "Native Threads");
    row("openmpi", 'g', "C---", "Process Group");
    row("openmpi", 'm', "--X-", "MPI");
    row("openmpi", 'm', "----", "MPI");

    // The processes of this model are themselves called threads, so they carry the prefix even
    // without the third flag, and real threads are "native" to keep the two apart.
    row("upc", 'p', "CP--", "UPC Threads");
    row("upc", 'p', "--M-", "UPC thread");
    row("upc", 'r', "-P--", "thread indexes");
    row("upc", 'r', "CPM-", "UPC Thread Indexes");
    row("upc", 't', "----", "native thread");
    row("upc", 't', "CP-F", "Native Threads");
    row("upc", 'g', "-P--", "UPC thread groups");
    row("upc", 'm', "--X-", "MPI/UPC");
    row("upc", 'm', "----", "UPC");

    // The third flag adds no prefix to these words. Groups have no word of their own here: empty
    // without fallback, the process words with it.
    row("caf", 'p', "CPM-", "Images");
    row("caf", 'r', "CPM-", "Image Indexes");
    row("caf", 'r', "----", "image index");
    row("caf", 't', "-P--", "threads");
    row("caf", 'g', "C---", "");
    row("caf", 'g', "C--F", "Process Group");
    row("caf", 'm', "--X-", "MPI/Co-Array Fortran");
    row("caf", 'm', "---F", "Co-Array Fortran");

    // The MPC rank words come before any other test.
    row("mpc", 't', "CPQ-", "MPC Ranks");
    row("mpc", 't', "--Q-", "MPC rank");
    row("mpc", 't', "----", "thread");
    row("mpc", 'p', "----", "process");

    // No model: the plain process words only with fallback.
    row("plain", 'p', "CP--", "");
    row("plain", 'p', "-PMF", "processes");
    row("plain", 'r', "C--F", "Process");
    row("plain", 't', "-PQ-", "");
    row("plain", 't', "-PQF", "native threads");
    row("plain", 'g', "-P--", "");
    row("plain", 'g', "-P-F", "process groups");
    row("plain", 'm', "----", "");
    row("plain", 'm', "---F", "MPI");
    row("plain", 'm', "--X-", "MPI");
    // A name the far side does not know leaves the default description,
    // a generic MPI.
    row("unknown", 'p', "C---", "Process");
    row("unknown", 'r', "----", "rank");
}

void TestNomenclature::wordsOfEachModel()
{
    QFETCH(QString, mpi);
    QFETCH(char, term);
    QFETCH(QString, flags);
    QFETCH(QString, expected);

    // The words are read straight after this, with no turn of the event loop, so they must follow
    // the configuration at once even though the changed signal comes later.
    m_config->setMPIName(mpi);
    // Position gives a flag its meaning, and at() needs all four characters present. The third is
    // on for anything but '-', so M, Q and X differ only for the reader.
    const bool capitalised = flags.at(0) == QLatin1Char('C');
    const bool plural = flags.at(1) == QLatin1Char('P');
    const bool third = flags.at(2) != QLatin1Char('-');
    const bool fallback = flags.at(3) == QLatin1Char('F');
    QString words;
    switch (term) {
    case 'p':
        words = Nomenclature::processesTerm(capitalised, plural, third, fallback);
        break;
    case 'r':
        words = Nomenclature::ranksTerm(capitalised, plural, third, fallback);
        break;
    case 't':
        words = Nomenclature::threadsTerm(capitalised, plural, third, fallback);
        break;
    case 'g':
        words = Nomenclature::groupsTerm(capitalised, plural, fallback);
        break;
    // Reached by 'm'. The model name has no capitalised or plural form, so the first two flags
    // have no effect.
    default:
        words = Nomenclature::programmingModelName(third, fallback);
        break;
    }
    QCOMPARE(words, expected);
}

void TestNomenclature::modelTests()
{
    struct Case
    {
        const char *mpi;
        bool mpiModel, upc, coArrayFortran, mpc;
    };
    // The answers are not exclusive: "mpc" counts as MPI too, and "plain" is none of the four.
    const Case cases[] = {{"openmpi", true, false, false, false}, {"upc", false, true, false, false},
                          {"caf", false, false, true, false},     {"mpc", true, false, false, true},
                          {"plain", false, false, false, false},  {"unknown", true, false, false, false}};
    for (const Case &c : cases) {
        m_config->setMPIName(QString::fromLatin1(c.mpi));
        // The loop has no data rows, so the MPI name is passed as the message to tell which case
        // failed.
        QVERIFY2(Nomenclature::isMpi() == c.mpiModel, c.mpi);
        QVERIFY2(Nomenclature::isUpc() == c.upc, c.mpi);
        QVERIFY2(Nomenclature::isCoArrayFortran() == c.coArrayFortran, c.mpi);
        QVERIFY2(Nomenclature::isMpc() == c.mpc, c.mpi);
    }
}

void TestNomenclature::changedFiresOnceFromTheEventLoop()
{
    // Earlier tests may have left a notification pending. It is delivered before the spy connects,
    // or it would be counted below.
    flushEvents();
    QSignalSpy changed(Nomenclature::instance(), &Nomenclature::changed);
    m_config->setMPIName(QStringLiteral("upc"));
    m_config->setMPIName(QStringLiteral("caf"));
    // Two names set and nothing emitted yet: the signal waits for the event loop, where both
    // changes arrive as one.
    QCOMPARE(changed.count(), 0);
    flushEvents();
    QCOMPARE(changed.count(), 1);
    // Setting the name it already has tells the views again.
    m_config->setMPIName(QStringLiteral("caf"));
    flushEvents();
    // The spy counts from its creation, so this is the one signal above plus one more.
    QCOMPARE(changed.count(), 2);
}

CORVETH_TEST_SERVICES(TestNomenclature, registerPortalServices();)
CORVETH_TEST_MAIN(TestNomenclature)
#include "tst_nomenclature.moc"
