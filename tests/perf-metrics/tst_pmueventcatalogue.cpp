/*
 * Checks the PMU event functions from raw text to packed code: loose JSON is patched and parsed,
 * event files are read and given a category, CPU ids are mapped to directories, references to
 * standard events are filled in, and attributes are turned into numbers. An event is a QVariantMap
 * throughout, so the tests build events with attrs() and compare what the free functions return.
 * Tests that need files write them below one temporary directory shared by the whole object, under
 * names of their own, so none depends on what another has left there.
 */
#include "profiler/data/pmueventcatalogue.h"
#include "profiler/data/pmueventcodeextractor.h"
#include "testmain.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using TestSupport::writeFile;

namespace {

// A key given twice keeps its last value. The map sorts its keys, so the order in which a test
// writes the attributes cannot influence a result.
QVariantMap attrs(std::initializer_list<std::pair<QString, QVariant>> attributes)
{
    QVariantMap map;
    for (const auto &attribute : attributes)
        map.insert(attribute.first, attribute.second);
    return map;
}

} // namespace

class PmuEventCatalogueTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only forms the name; the file or directory must still be created. The temporary directory is
    // removed together with the test object.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private slots:
    // Apart from the first row none of the texts is valid JSON, so they parse only if
    // patchEventsJson has mended them. The names are expected in file order.
    void repairsLooseJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("well formed") << QByteArray("[\n  {\n    \"EventName\": \"a\",\n    \"EventCode\": \"0x1\"\n  },\n"
                                                   "  {\n    \"EventName\": \"b\"\n  }\n]\n")
                                     << QStringList{"a", "b"};
        QTest::newRow("comma after the last object") << QByteArray("[\n  {\n    \"EventName\": \"a\"\n  },\n]\n")
                                                     << QStringList{"a"};
        QTest::newRow("no commas between objects or members")
            << QByteArray("[\n  {\n    \"EventName\": \"a\"\n    \"EventCode\": \"0x1\"\n  }\n  {\n    \"EventName\": \"b\"\n  }\n]\n")
            << QStringList{"a", "b"};
        QTest::newRow("comma after the last member") << QByteArray("[\n  {\n    \"EventName\": \"a\",\n  }\n]\n")
                                                     << QStringList{"a"};
        QTest::newRow("comment lines")
            << QByteArray("// the core events\n[\n  {\n// \"EventCode\": \"0x1\"\n    \"EventName\": \"a\"\n  }\n]\n")
            << QStringList{"a"};
    }

    void repairsLooseJson()
    {
        QFETCH(QByteArray, json);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(patchEventsJson(json), &error);
        // A value-initialised QJsonParseError stands for no error, so this compares with the text
        // for success, and a failure prints the parser's own message.
        QCOMPARE(error.errorString(), QJsonParseError().errorString());
        QStringList names;
        // A document that is not an array gives an empty list here, so the test then fails on the
        // names and does not crash.
        for (const QVariant &element : document.toVariant().toList())
            names << eventName(element.toMap());
        QTEST(names, "names");
    }

    void readsEventFilesWithTheirCategory()
    {
        const QString file = path("cache.v2.json");
        // The members lack a comma and the event already has a category. The reader still parses
        // it and replaces the category with the file name up to its first dot, so cache.v2.json
        // gives cache.
        QVERIFY(writeFile(file, "[\n  {\n    \"EventName\": \"a\"\n    \"Morvane/Category\": \"mine\"\n  }\n]\n"));
        const PmuEventList events = readEventsFile(file);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().value("Morvane/Category").toString(), QStringLiteral("cache"));

        // Missing and broken files contribute nothing, with a warning.
        QVERIFY(writeFile(path("broken.json"), "[ {\"EventName\": 7 ]"));
        TestSupport::WarningRecorder warnings;
        QVERIFY(readEventsFile(path("missing.json")).isEmpty());
        QVERIFY(readEventsFile(path("broken.json")).isEmpty());
        QCOMPARE(warnings.messages().size(), 2);
        QVERIFY(warnings.messages().at(0).startsWith("Unable to open "));
        // The message has to carry the full path as passed in; what the parser says after the
        // colon is left open.
        QVERIFY(warnings.messages().at(1).startsWith("Error parsing patched file " + path("broken.json") + ":"));
    }

    void mapsCpuIdsToEventsDirectories()
    {
        const QString catalogue = path("catalogue");
        // The one-field line stands before the complete line with the same pattern, so a search
        // that gave up at its first match would find no directory for the 3F id.
        QVERIFY(writeFile(catalogue + "/gpl/linux/x86/mapfile.csv",
                          "Family-model,Version,Filename,EventType\n"
                          "GenuineIntel-6-3[[:xdigit:]]\n"
                          "GenuineIntel-6-3[[:xdigit:]],v1,haswell,core\n"
                          "GenuineIntel-6-55,v1,skylakex,core\n"));
        QVERIFY(QDir().mkpath(catalogue + "/gpl/linux/x86/haswell"));
        // 6-55 is listed in both trees with different directories, which makes the search order
        // visible; 6-99 is listed only here.
        QVERIFY(writeFile(catalogue + "/extra/x86/mapfile.csv",
                          "GenuineIntel-6-55,v1,other,core\nGenuineIntel-6-99,v1,icelake,core\n"));
        QVERIFY(QDir().mkpath(catalogue + "/extra/x86/icelake"));
        // Three fields are enough: this line has no event type and still maps.
        QVERIFY(writeFile(catalogue + "/extra/riscv/mapfile.csv", "SiFive,v1,u74\n"));
        QVERIFY(QDir().mkpath(catalogue + "/extra/riscv/u74"));
        const QDir dir(catalogue);

        // path and architecture are what findEventsPath must give, fileName what eventsFileName
        // must give. The two can disagree: a path may be returned where the name is <unknown>.
        struct Case {
            const char *cpuId;
            QString path;
            PmuArchitecture architecture;
            const char *fileName;
        };
        const Case cases[] = {
            // The hexadecimal class matches any digit, with text around the id;
            // a matching line of fewer than three fields is passed over.
            {"vendor GenuineIntel-6-3F-2 stepping", catalogue + "/gpl/linux/x86/haswell", PmuArchitectureX86, "haswell"},
            {"GenuineIntel-6-3g", QString(), PmuArchitectureUnknown, "<unknown>"},
            // "gpl/linux" before "extra" (whose directory does not exist here).
            {"GenuineIntel-6-55", catalogue + "/gpl/linux/x86/skylakex", PmuArchitectureX86, "<unknown>"},
            {"GenuineIntel-6-99", catalogue + "/extra/x86/icelake", PmuArchitectureX86, "icelake"},
            // An architecture directory of another name maps, but unknown.
            {"SiFive-7", catalogue + "/extra/riscv/u74", PmuArchitectureUnknown, "<unknown>"},
        };
        for (const Case &c : cases) {
            // No row expects this value, so a call that left the architecture unset would fail,
            // even in the rows that expect PmuArchitectureUnknown.
            PmuArchitecture architecture = PmuArchitecturePowerPc;
            QCOMPARE(findEventsPath(dir, c.cpuId, architecture), c.path);
            QCOMPARE(architecture, c.architecture);
            QCOMPARE(eventsFileName(dir, c.cpuId), QString(c.fileName));
        }
    }

    void mergesArchitectureStandardEvents()
    {
        const QString catalogue = path("std");
        // L1D_CACHE has code 0x04 here and 0x99 in the next file, so the resolved code tells which
        // definition was taken. The expected 0x04 means that this file wins, although the other
        // sorts before it by name.
        QVERIFY(writeFile(catalogue + "/gpl/linux/tavikx64/recommended.json",
                          R"([{"EventName": "L1D_CACHE", "EventCode": "0x04", "BriefDescription": "Level 1 data cache access", "PublicDescription": "Long text"}])"));
        QVERIFY(writeFile(catalogue + "/gpl/linux/tavikx64/common-and-microarch.json",
                          R"([{"EventName": "INST_RETIRED", "EventCode": "0x08"}, {"EventName": "L1D_CACHE", "EventCode": "0x99"}])"));
        PmuEventList events{
            attrs({{"ArchStdEvent", "L1D_CACHE"}, {"BriefDescription", "Own"}, {"Morvane/Category", "cache"}}),
            attrs({{"ArchStdEvent", "INST_RETIRED"}}),
            attrs({{"ArchStdEvent", "NOPE"}, {"EventName", "kept"}}),
        };
        TestSupport::WarningRecorder warnings;
        // Changes the list in place, keeping its order, so the checks below go by index.
        resolveArchStdEvents(QDir(catalogue), events);
        QCOMPARE(events.at(0).value("EventName").toString(), QStringLiteral("L1D_CACHE"));
        QCOMPARE(eventCodes(events.at(0)), QVector<uint64_t>{0x04}); // the first standard event of that name
        QCOMPARE(eventBriefDescription(events.at(0)), QStringLiteral("Own"));
        // The event brought only a brief text of its own, so the long one comes from the standard
        // event: merging goes attribute by attribute, and the event's own values win.
        QCOMPARE(eventDescription(events.at(0)), QStringLiteral("Long text"));
        QCOMPARE(events.at(0).value("Morvane/Category").toString(), QStringLiteral("cache"));
        // An event without a category gets the name of the file that defines the standard event,
        // less its extension.
        QCOMPARE(events.at(1).value("Morvane/Category").toString(), QStringLiteral("common-and-microarch"));
        QCOMPARE(events.at(2), attrs({{"ArchStdEvent", "NOPE"}, {"EventName", "kept"}}));
        QCOMPARE(warnings.messages(), QStringList{"Unable to find event with name: NOPE"});
    }

    void readsAttributes()
    {
        QCOMPARE(eventCodes(attrs({{"EventCode", "0x3c,0x3d"}})), (QVector<uint64_t>{0x3c, 0x3d}));
        // Numbers are read in C notation, so 010 is octal and gives 8. The unreadable x and the
        // empty part after the last comma are dropped without losing the others.
        QCOMPARE(eventCodes(attrs({{"EventCode", "010,x,12,"}})), (QVector<uint64_t>{8, 12}));
        QVERIFY(eventCodes(attrs({{"EventCode", ""}})).isEmpty());
        QCOMPARE(eventPerfType(attrs({})), 4);
        QCOMPARE(eventPerfType(attrs({{"PerfEventType", "0x1"}})), 1);
        QCOMPARE(eventPerfType(attrs({{"PerfEventType", "hw"}})), 4);
        QCOMPARE(eventMsrValue(attrs({{"MSRValue", "0x3F80"}})), uint64_t(0x3F80));
        // Unreadable text gives 0, so a caller cannot tell it from a real 0.
        QCOMPARE(eventMsrValue(attrs({{"MSRValue", "none"}})), uint64_t(0));
        QVERIFY(isPebsOnlyEvent(attrs({{"PEBS", "2"}})));
        QVERIFY(!isPebsOnlyEvent(attrs({{"PEBS", "1"}})));
        // 0x2 has the same value as 2 but does not count, so the form of the text matters here.
        QVERIFY(!isPebsOnlyEvent(attrs({{"PEBS", "0x2"}})));
        QCOMPARE(eventDescription(attrs({{"BriefDescription", "brief"}})), QStringLiteral("brief"));
    }

    void packsX86EventCodes_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<quint64>("x86");
        QTest::addColumn<quint64>("generic");
        // The unit mask fills the second byte: 0x41 << 8 | 0xD1 = 0x41D1. The generic extractor
        // ignores it.
        QTest::newRow("event and unit mask") << attrs({{"EventCode", "0xD1"}, {"UMask", "0x41"}}) << quint64(0x41D1)
                                             << quint64(0xD1);
        // Edge detection is bit 18, any thread bit 21 and inversion bit 23; the counter mask
        // starts at bit 24.
        QTest::newRow("all modifiers")
            << attrs({{"EventCode", "0xD1"}, {"UMask", "0x41"}, {"CounterMask", "1"}, {"Invert", "1"},
                      {"EdgeDetect", "1"}, {"AnyThread", "1"}})
            << quint64(0x41D1 | 1 << 18 | 1 << 21 | 1 << 23 | 1 << 24) << quint64(0xD1);
        // With both spellings present UMask decides: 0x1 gives 0x013C, where Umask would have
        // given 0x023C.
        QTest::newRow("UMask before Umask") << attrs({{"EventCode", "0x3C"}, {"Umask", "0x2"}, {"UMask", "0x1"}})
                                            << quint64(0x013C) << quint64(0x3C);
        QTest::newRow("Umask alone") << attrs({{"EventCode", "0x3C"}, {"Umask", "0x2"}}) << quint64(0x023C)
                                     << quint64(0x3C);
        // On x86 the fields are cut to their width: 0x1D1 to 0xD1, 0x141 to 0x41, 300 to 300 - 256
        // = 44, and an EdgeDetect of 2 to its low bit, 0. The generic code stays whole.
        QTest::newRow("only the low bits of each field")
            << attrs({{"EventCode", "0x1D1"}, {"UMask", "0x141"}, {"CounterMask", "300"}, {"EdgeDetect", "2"}})
            << (quint64(0x41D1) | quint64(44) << 24) << quint64(0x1D1);
        QTest::newRow("hexadecimal modifiers count as 0")
            << attrs({{"EventCode", "0xD1"}, {"CounterMask", "0x1"}, {"Invert", "0x1"}}) << quint64(0xD1)
            << quint64(0xD1);
        QTest::newRow("first of several codes") << attrs({{"EventCode", "0xB7,0xBB"}, {"UMask", "0x1"}})
                                                << quint64(0x01B7) << quint64(0xB7);
        // Without an event code the result is 0; the mask alone would have made it 0x100.
        QTest::newRow("no code") << attrs({{"UMask", "0x1"}}) << quint64(0) << quint64(0);
        // Only events of the default type are packed. Here the mask is ignored, where packing
        // would have given 0x4101.
        QTest::newRow("not a raw event") << attrs({{"EventCode", "0x1"}, {"UMask", "0x41"}, {"PerfEventType", "1"}})
                                         << quint64(0x1) << quint64(0x1);
    }

    void packsX86EventCodes()
    {
        QFETCH(QVariantMap, entry);
        const std::unique_ptr<PmuEventCodeExtractor> x86 = makePmuEventCodeExtractor(PmuArchitectureX86);
        const std::unique_ptr<PmuEventCodeExtractor> generic = makePmuEventCodeExtractor(PmuArchitecturePowerPc);
        // The casts matter: QTEST needs the exact type of the column, and uint64_t can be a
        // different type from quint64 of the same size.
        QTEST(quint64(x86->eventCode(entry)), "x86");
        QTEST(quint64(generic->eventCode(entry)), "generic");
        // The temporary unique_ptr lives until the end of the full expression, so the pointer is
        // still valid while it is tested.
        QVERIFY(dynamic_cast<GenericPmuEventCodeExtractor *>(makePmuEventCodeExtractor(PmuArchitectureUnknown).get()));
        QVERIFY(dynamic_cast<GenericPmuEventCodeExtractor *>(makePmuEventCodeExtractor(PmuArchitectureTavikX64).get()));
    }
};

CORVETH_TEST_APPLESS_MAIN(PmuEventCatalogueTest)
#include "tst_pmueventcatalogue.moc"
