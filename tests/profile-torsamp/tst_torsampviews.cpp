// The Torsamp tables dock and its two views over a saved profile with two
// Torsamp tables (torsampprofile.h), driven through the profile selection
// as the profiler window drives them: the table choice and its tooltips,
// the notes, the flat and grouped views and their shared column choice,
// positions going out and coming back, the clipboard text, the CSV and XML
// exports read back (also under a translation whose headers hold blanks),
// failing exports, and the rule for tags in a table's description.

#include "torsampprofile.h"

#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "modalanswers.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/torsampmodelrootitem.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/source/torsamptreeview.h"
#include "profiler/gui/source/torsamptreeviewdelegate.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The img tag is outside the tags a description may use, so the dock must show this text escaped
// as a whole. It serves as the full description of the second table of the saved profile, and
// again in the tests of the tag rule.
const QString imageDescription = QStringLiteral("Counts <img src=\"file:///etc/hostname\"> events.");

// Headers with blanks, as a translation may give them.
class BlankHeaders : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty. This one does have texts, supplied by
    // translate() below.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no text, and it goes on to the source
        // text. That leaves the rest of the interface, such as the save dialog, in English.
        if (qstrcmp(context, "TorsampTreeViewModel") != 0)
            return QString();
        static const QHash<QString, QString> headers{{"Function", "Function name"},
                                                     {"Position", "Source position"},
                                                     {"Source", "Source line"},
                                                     {"Samples", "Sample count"},
                                                     {"Library", "Shared library"}};
        // A source text missing from the table gives a null string too, and so stays as it is.
        return headers.value(QLatin1String(sourceText));
    }
};

// One XML export entry: its attributes, and its children's.
struct XmlEntry
{
    // A map sorts the attributes by name, so comparisons do not depend on the order in which the
    // file lists them.
    QMap<QString, QString> attributes;
    QList<XmlEntry> children;
};

// The torsamptable document: its root attributes and entries; an empty
// `tabletype` when it does not parse.
struct XmlTable
{
    QString tabletype;
    // Stays -1 until the root element has been read. A root without the attribute gives 0, as
    // toInt does for an empty text.
    int numChildren = -1;
    QList<XmlEntry> entries;
    QString error;
};

// Called with the reader on a start element, it reads that element's entries up to its end tag.
// Each entry is read by a further call: for compute the inner call takes its three positions and
// stops at compute's end tag, and the outer loop then goes on with main.
QList<XmlEntry> readEntries(QXmlStreamReader &reader)
{
    QList<XmlEntry> entries;
    while (reader.readNextStartElement()) {
        XmlEntry entry;
        if (reader.name() != QLatin1String("torsamp_table_entry")) {
            // The raised error makes every later readNextStartElement return false, so all levels
            // of the recursion end, and readXmlExport finds the error in the reader.
            reader.raiseError(QStringLiteral("unexpected element %1").arg(reader.name().toString()));
            return entries;
        }
        // The attributes belong to the reader's current start element, so they must be taken
        // before the recursive call moves it on.
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            entry.attributes.insert(attribute.name().toString(), attribute.value().toString());
        entry.children = readEntries(reader);
        entries.append(entry);
    }
    return entries;
}

XmlTable readXmlExport(const QString &path)
{
    XmlTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = file.errorString();
        return table;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("torsamptable")) {
        table.error = QStringLiteral("no torsamptable");
        return table;
    }
    table.tabletype = reader.attributes().value(QLatin1String("tabletype")).toString();
    table.numChildren = reader.attributes().value(QLatin1String("numChildren")).toInt();
    table.entries = readEntries(reader);
    // A broken or cut-off document ends the loops in readEntries just as a complete one does; the
    // reader's error state is what tells them apart.
    if (reader.hasError())
        table.error = reader.errorString();
    return table;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Answers the next save dialog with `path` and the filter holding `filterPart`.
void answerSaveDialog(const QString &path, const QString &filterPart)
{
    // Call this before the code that opens the dialog, since that code waits until the dialog is
    // closed. The handler runs after this function has returned, which is why it holds copies of
    // both strings.
    whenModal<QFileDialog>([path, filterPart](QFileDialog *dialog) {
        for (const QString &filter : dialog->nameFilters()) {
            if (filter.contains(filterPart))
                dialog->selectNameFilter(filter);
        }
        answerFileDialog(dialog, path);
    });
}

// One announced position. The reason is kept as an int, so QCOMPARE can compare and print it as a
// number.
struct Position3
{
    QString function;
    QString file;
    int line;
    int reason;
};

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around every test and every data row. The
// profile and the configuration are costly or global and last for the whole run; the selection and
// the dock are made anew each time. Column settings live in the configuration, so cleanup has to
// reset them.
class TorsampViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theDockFollowsTheSelection();
    void flatAndGroupedViews();
    void clipboardAndColumns();
    void exportsReadBack_data();
    void exportsReadBack();
    void failedExportsEndInTheErrorBox_data();
    void failedExportsEndInTheErrorBox();
    void positionsGoOutAndComeBack();
    void descriptionTags_data();
    void descriptionTags();
    void theStatusToolTipShowsTheTableAsText();

private:
    void showAllColumns();
    void chooseTable(const QString &displayName);

    // The order of the members matters: they are destroyed from the last to the first, so the dock
    // goes before the selection it watches, the selection before the profile, and the folder last.
    QTemporaryDir m_dir;
    std::unique_ptr<ProfilerData> m_profile;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ProfilerDataSelection> m_selection;
    std::unique_ptr<TorsampTablesWidget> m_dock;
};

void TorsampViewsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // HOME is moved into the temporary folder before the configuration and the portal are made, so
    // that paths they derive from it do not lead to the user's own files.
    qputenv("HOME", m_dir.path().toLocal8Bit());
    // Creating the object is what makes KyrConfig::instance() return something, as the next check
    // confirms. The views keep their column choice there.
    m_config = std::make_unique<KyrConfig>(m_dir.filePath(QStringLiteral("system.conf")),
                                           m_dir.filePath(QStringLiteral("user.conf")));
    QVERIFY(KyrConfig::instance() && KyrConfig::instance()->orqConfig());
    // The portal must run before saveAndLoad, because the profile's writer goes through it.
    Portal::localPortal(true);
    QString error;
    m_profile = TorsampProfile::saveAndLoad(m_dir.path(), imageDescription, &error);
    QVERIFY2(m_profile, qPrintable(error));
    // The tables come back ordered by machine name: "b.custom.event" before "com.tavik...",
    // although saveAndLoad added them the other way round.
    QCOMPARE(m_profile->torsampTables().sortedTableNames(),
             (QStringList{TorsampProfile::customName, TorsampProfile::llcName}));
}

void TorsampViewsTest::init()
{
    m_selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
    m_dock = std::make_unique<TorsampTablesWidget>(nullptr, nullptr);
    // As the main window does: the selection first, then the profile.
    m_dock->setProfile(m_selection.get(), true);
    // The dock already follows the selection at this point, so the news of the profile fills its
    // combo box and its views. The selection gets a plain pointer; m_profile stays the owner and
    // serves the next test too.
    m_selection->setProfilerData(m_profile.get());
}

void TorsampViewsTest::cleanup()
{
    // The dock goes first, since its views show root items that belong to the selection. Clearing
    // the profile then finds no dock listening, and the selection goes last.
    m_dock.reset();
    m_selection->setProfilerData(nullptr);
    m_selection.reset();
    // Without this a hidden column would carry over to the next test. In exportsReadBack each row
    // toggles the Source column, so the second row would show it again instead of hiding it.
    showAllColumns();
}

void TorsampViewsTest::showAllColumns()
{
    OrqConfig *orq = KyrConfig::instance()->orqConfig();
    orq->setTorsampPositionColumnVisible(true);
    orq->setTorsampSourceColumnVisible(true);
    orq->setTorsampHitsColumnVisible(true);
    orq->setTorsampLibraryColumnVisible(true);
}

void TorsampViewsTest::chooseTable(const QString &displayName)
{
    // findText gives -1 for a name not in the list, and that clears the choice, so the check below
    // fails with an empty text. A failed check ends this helper but not the test that called it.
    m_dock->tableComboBox()->setCurrentIndex(m_dock->tableComboBox()->findText(displayName));
    QCOMPARE(m_dock->tableComboBox()->currentText(), displayName);
}

void TorsampViewsTest::theDockFollowsTheSelection()
{
    QComboBox *combo = m_dock->tableComboBox();
    // In machine-name order: "b.custom.event" first, and chosen.
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Custom <event>"));
    QCOMPARE(combo->itemText(1), QStringLiteral("LLC misses"));
    QCOMPARE(m_selection->torsampTableName(), TorsampProfile::customName);
    // The views show the very root items that the selection hands out for the table, not copies;
    // the pointers are compared.
    QCOMPARE(m_dock->flatView()->root(), m_selection->torsampFlatModelRootItem(TorsampProfile::customName));
    QCOMPARE(m_dock->treeView()->root(), m_selection->torsampModelRootItem(TorsampProfile::customName));
    // Profile texts in the tooltip are escaped; a description with a tag
    // outside the harmless few is escaped whole.
    QCOMPARE(combo->toolTip(), QStringLiteral("<p style='white-space:pre;'><strong>A custom event</strong>:<br/>%1</p>")
                                   .arg(htmlEscape(imageDescription, true)));

    // Handed the same selection on every change of the time range: a
    // choice still reaches the selection once.
    m_dock->setProfile(m_selection.get(), false);
    // Being handed the same selection again must not connect the dock a second time. If it did,
    // the one choice below could reach the selection more than once, and the count of 1 would not
    // hold.
    m_dock->setProfile(m_selection.get(), true);
    int trees = 0;
    // The count lives on this function's stack and the selection outlives
    // it (cleanup clears its profile, which announces the trees again): the
    // connection ends with the function.
    QObject counting;
    connect(m_selection.get(), &ProfilerDataSelection::torsampModelDataChanged, &counting, [&trees] { ++trees; });
    chooseTable(QStringLiteral("LLC misses"));
    QCOMPARE(trees, 1);
    QCOMPARE(m_selection->torsampTableName(), TorsampProfile::llcName);
    QCOMPARE(m_dock->flatView()->root()->tableName(), TorsampProfile::llcName);
    // The two descriptions are treated differently: the brief one has its <cache> escaped, while
    // the full one keeps its markup, as b, tt and br are among the tags allowed.
    QCOMPARE(combo->toolTip(), QStringLiteral("<p style='white-space:pre;'><strong>Last-level &lt;cache&gt; "
                                              "misses</strong>:<br/>Accesses that <b>missed</b> the <tt>LLC</tt>."
                                              "<br/></p>"));

    // The selection's own choice comes back to the combo box; a name the
    // dock does not list changes nothing.
    m_selection->setTorsampTableSelection(TorsampProfile::customName);
    QCOMPARE(combo->currentText(), QStringLiteral("Custom <event>"));
    // The combo box has no entry for this name and keeps its current one.
    m_dock->setTorsampTableSelection(QStringLiteral("no.such.table"));
    QCOMPARE(combo->currentText(), QStringLiteral("Custom <event>"));

    // The notes follow their flags.
    QVERIFY(m_dock->fullRangeNote()->isHidden());
    m_dock->setProfile(m_selection.get(), false);
    // The dock is not shown on screen here, so isVisible() would be false for every part of it.
    // isHidden() tells whether the note itself has been hidden.
    QVERIFY(!m_dock->fullRangeNote()->isHidden());
    m_dock->setProfile(m_selection.get(), true);
    QVERIFY(m_dock->fullRangeNote()->isHidden());
    QVERIFY(m_dock->mainThreadNote()->isHidden());
    m_dock->setMainThreadOnlyMessageVisible(true);
    QVERIFY(!m_dock->mainThreadNote()->isHidden());

    // Emptying the dock is not a choice by the user: the combo box loses its entries, but the
    // selection keeps its table name.
    m_dock->clear();
    QCOMPARE(combo->count(), 0);
    QCOMPARE(m_selection->torsampTableName(), TorsampProfile::customName);
}

void TorsampViewsTest::flatAndGroupedViews()
{
    chooseTable(QStringLiteral("LLC misses"));
    TorsampTreeView *flat = m_dock->flatView();
    TorsampTreeView *tree = m_dock->treeView();
    QVERIFY(!flat->isHidden());
    QVERIFY(tree->isHidden());
    // Both views exist all the time and hold the same table; the check box decides which of the
    // two is hidden.
    m_dock->groupByFunctionCheckBox()->setChecked(true);
    QVERIFY(flat->isHidden());
    QVERIFY(!tree->isHidden());
    m_dock->groupByFunctionCheckBox()->setChecked(false);
    QVERIFY(!flat->isHidden());
    QVERIFY(tree->isHidden());

    // The glyph column first, the largest counts on top.
    QCOMPARE(flat->header()->logicalIndex(0), int(TorsampTreeViewModel::GlyphColumn));
    QCOMPARE(flat->header()->sortIndicatorSection(), int(TorsampTreeViewModel::GlyphColumn));
    QCOMPARE(flat->model()->rowCount(), 6);
    QCOMPARE(flat->model()->index(0, 0).data().toString(), QStringLiteral("compute_inlined"));
    QCOMPARE(tree->model()->rowCount(), 4);
    // The function row has the value 0 of its own, yet it stands second, after 30 and before 2.5:
    // sorting takes the counts of its positions into account.
    const QModelIndex function = tree->model()->index(1, 0);
    QCOMPARE(function.data().toString(), QStringLiteral("compute"));
    QCOMPARE(tree->model()->rowCount(function), 3);
    // The flat view has no children to open and so no expand marks.
    QVERIFY(!flat->rootIsDecorated());
    QVERIFY(tree->rootIsDecorated());

    // A sort in one view is repeated in the other.
    flat->sortByColumn(TorsampTreeViewModel::FunctionColumn, Qt::AscendingOrder);
    // The header's sort mark moves in the other view, and the rows checked below show that its
    // order changed as well.
    QCOMPARE(tree->header()->sortIndicatorSection(), int(TorsampTreeViewModel::FunctionColumn));
    QCOMPARE(tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Named rows with a source position first: the function row follows.
    QCOMPARE(tree->model()->index(1, 0).data().toString(), QStringLiteral("main"));
    QCOMPARE(tree->model()->index(2, 0).data().toString(), QStringLiteral("compute"));

    // A collapsed function row tells the total of its positions; expanded,
    // it leaves the tooltips to them.
    auto *delegate = qobject_cast<TorsampTreeViewDelegate *>(tree->itemDelegate());
    QVERIFY(delegate);
    // The index is fetched again because sorting moved the function row from 1 to 2.
    const QModelIndex functionRow = tree->model()->index(2, 0);
    QCOMPARE(functionRow.data().toString(), QStringLiteral("compute"));
    // The row is collapsed, so its tooltip sums what it hides: 4 + 10 + 6 = 20.
    QCOMPARE(delegate->toolTipText(tree, functionRow),
             QStringLiteral("<p style='white-space:pre;'>A total of <strong>20</strong> LLC misses samples were "
                            "recorded on lines folded here</p>"));
    tree->expand(functionRow);
    QVERIFY(delegate->toolTipText(tree, functionRow).isEmpty());
    // The position is matched in column 2, but the index kept is that of column 0 in the same row.
    QModelIndex line7;
    for (int row = 0; row < tree->model()->rowCount(functionRow); ++row) {
        if (tree->model()->index(row, 2, functionRow).data().toString() == QLatin1String("compute.c:7"))
            line7 = tree->model()->index(row, 0, functionRow);
    }
    // The count is written as "10", without decimals, as it is whole. Just the start of the text
    // is compared; the rest is the per-line wording tested with the glyph delegate.
    QVERIFY(delegate->toolTipText(tree, line7)
                .startsWith(QStringLiteral("<p style='white-space:pre;'><strong>10</strong> LLC misses samples")));

    // The header's menu has no Show/Hide Children.
    tree->displayContextMenuInHeader(QPoint(5, 5));
    // The call returns while the menu is still open, so the entries can be looked at and the menu
    // has to be closed by hand. The first two entries are the ones for children.
    QMenu *menu = tree->contextMenu();
    QVERIFY(!menu->actions().at(0)->isVisible());
    QVERIFY(!menu->actions().at(1)->isVisible());
    menu->close();
}

void TorsampViewsTest::clipboardAndColumns()
{
    chooseTable(QStringLiteral("LLC misses"));
    TorsampTreeView *flat = m_dock->flatView();
    TorsampTreeView *tree = m_dock->treeView();
    // Hidden in one view through its menu: hidden in both, and kept.
    flat->toggleSourceColumn();
    QVERIFY(flat->isColumnHidden(TorsampTreeViewModel::SourceColumn));
    // The other view may follow only once events are processed, so the check is repeated for a
    // while before it fails.
    QTRY_VERIFY(tree->isColumnHidden(TorsampTreeViewModel::SourceColumn));
    QVERIFY(!KyrConfig::instance()->orqConfig()->isTorsampSourceColumnVisible());

    flat->copyToClipboard();
    // The text has the visible columns only, without the glyph column, and the rows in the order
    // shown, the largest count first. The last row keeps the two commas around its missing
    // position, so the later cells stay in their columns.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Function,Position,Samples,Library\n"
                            "compute_inlined,compute.c:7,30,app\n"
                            "compute,compute.c:7,10,app\n"
                            "compute,compute.c:8,6,app\n"
                            "compute,compute.c:5,4,app\n"
                            "main,main.c:9,2.5,app\n"
                            "??,,1,libc.so.6\n"));
    // In the grouped form the function row is just its name, with no empty cells after it, and its
    // positions follow with a tab in front.
    QCOMPARE(tree->toString(false, false), QStringLiteral("Function,Position,Samples,Library\n"
                                                          "compute_inlined,compute.c:7,30,app\n"
                                                          "compute\n"
                                                          "\tcompute,compute.c:7,10,app\n"
                                                          "\tcompute,compute.c:8,6,app\n"
                                                          "\tcompute,compute.c:5,4,app\n"
                                                          "main,main.c:9,2.5,app\n"
                                                          "??,,1,libc.so.6\n"));
    // All columns: the hidden Source column too.
    QVERIFY(flat->toString(false, true).startsWith(QStringLiteral("Function,Position,Source,Samples,Library\n")));

    // Every optional column hidden: one cell a row.
    flat->togglePositionColumn();
    flat->toggleHitsColumn();
    // This one is toggled in the grouped view, so the shared choice is tested in the other
    // direction as well.
    tree->toggleLibraryColumn();
    QTRY_VERIFY(flat->isColumnHidden(TorsampTreeViewModel::LibraryColumn));
    flat->copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Function\ncompute_inlined\ncompute\ncompute\ncompute\nmain\n??\n"));

    // The menu's check marks follow the columns.
    flat->displayContextMenuInHeader(QPoint(5, 5));
    // Entries 3 to 6 belong to the four optional columns, each of which has been hidden above, two
    // of them through this view and one through the other.
    const QList<QAction *> actions = flat->contextMenu()->actions();
    for (int i : {3, 4, 5, 6})
        QVERIFY(!actions.at(i)->isChecked());
    flat->contextMenu()->close();
}

void TorsampViewsTest::exportsReadBack_data()
{
    // The rows cover both formats with and without translated headers. Headers with blanks matter
    // most for XML, where an attribute name cannot contain one.
    QTest::addColumn<bool>("xml");
    QTest::addColumn<bool>("translated");
    QTest::newRow("csv") << false << false;
    QTest::newRow("xml") << true << false;
    QTest::newRow("csv, headers with blanks") << false << true;
    QTest::newRow("xml, headers with blanks") << true << true;
}

void TorsampViewsTest::exportsReadBack()
{
    QFETCH(bool, xml);
    QFETCH(bool, translated);
    BlankHeaders headers;
    // The translator has to be in place before the export, which is when the headers are asked
    // for, and it can go as soon as exportToFile returns.
    if (translated)
        QApplication::installTranslator(&headers);
    chooseTable(QStringLiteral("LLC misses"));
    TorsampTreeView *tree = m_dock->treeView();
    tree->toggleSourceColumn();
    // The row's tag is part of the file name, so each row writes its own file and cannot pass by
    // reading what an earlier one left.
    const QString path = m_dir.filePath(QStringLiteral("export-%1.%2")
                                            .arg(QTest::currentDataTag())
                                            .arg(xml ? QStringLiteral("xml") : QStringLiteral("csv")));
    // The answer is set up first because exportToFile opens the dialog and waits for it.
    answerSaveDialog(path, xml ? QStringLiteral("*.xml") : QStringLiteral("*.csv"));
    tree->exportToFile();
    if (translated)
        QApplication::removeTranslator(&headers);

    if (!xml) {
        // The CSV export uses the translated headers, unlike the XML one. The word "depth" belongs
        // to the format and stays as it is.
        const QString header = translated
                                   ? QStringLiteral("\"depth\",\"Function name\",\"Source position\",\"Sample count\","
                                                    "\"Shared library\"\n")
                                   : QStringLiteral("\"depth\",\"Function\",\"Position\",\"Samples\",\"Library\"\n");
        QCOMPARE(QString::fromUtf8(contents(path)),
                 header
                     + QStringLiteral("\"0\",\"compute_inlined\",\"compute.c:7\",\"30\",\"app\"\n"
                                      "\"0\",\"compute\"\n"
                                      "\"1\",\"compute\",\"compute.c:7\",\"10\",\"app\"\n"
                                      "\"1\",\"compute\",\"compute.c:8\",\"6\",\"app\"\n"
                                      "\"1\",\"compute\",\"compute.c:5\",\"4\",\"app\"\n"
                                      "\"0\",\"main\",\"main.c:9\",\"2.5\",\"app\"\n"
                                      "\"0\",\"??\",\"\",\"1\",\"libc.so.6\"\n"));
        return;
    }
    QVERIFY(contents(path).contains("<!DOCTYPE torsamptable SYSTEM \"torsamptable.dtd\">"));
    const XmlTable table = readXmlExport(path);
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    // The type names the view that wrote the file; here it is the grouped one.
    QCOMPARE(table.tabletype, QStringLiteral("tree"));
    QCOMPARE(table.numChildren, 4);
    QCOMPARE(table.entries.size(), 4);
    // The attribute names are the English headers whatever the language;
    // the hidden Source column is left out.
    using Attributes = QMap<QString, QString>;
    const XmlEntry &first = table.entries.at(0);
    QCOMPARE(first.attributes, (Attributes{{"numChildren", "0"},
                                           {"Function", "compute_inlined"},
                                           {"Position", "compute.c:7"},
                                           {"Samples", "30"},
                                           {"Library", "app"}}));
    const XmlEntry &function = table.entries.at(1);
    // The function row has no position, count or library of its own, and these attributes are left
    // out instead of being written empty.
    QCOMPARE(function.attributes, (Attributes{{"numChildren", "3"}, {"Function", "compute"}}));
    QCOMPARE(function.children.size(), 3);
    QCOMPARE(function.children.at(2).attributes, (Attributes{{"numChildren", "0"},
                                                             {"Function", "compute"},
                                                             {"Position", "compute.c:5"},
                                                             {"Samples", "4"},
                                                             {"Library", "app"}}));
    QCOMPARE(table.entries.at(3).attributes.value(QStringLiteral("Function")), QStringLiteral("??"));
}

void TorsampViewsTest::failedExportsEndInTheErrorBox_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("xml");
    QTest::addColumn<QString>("text"); // the start of the box's text
    // On Linux /dev/full can be opened for writing, but each write to it fails as if the disk were
    // full. So the first two rows test failing writes in both formats, and the third a file that
    // cannot be opened at all.
    const QString full = QStringLiteral("/dev/full");
    const QString writing = QStringLiteral("Could not write the exported data.\nMake sure there is enough space on the "
                                           "disk.\n");
    QTest::newRow("full disk, csv") << full << false << writing;
    QTest::newRow("full disk, xml") << full << true << writing;
    QTest::newRow("no such folder") << QStringLiteral("/nonexistent-folder/export.csv") << false
                                    << QStringLiteral("Could not open file for writing.\nMake sure you have write "
                                                      "access.");
}

void TorsampViewsTest::failedExportsEndInTheErrorBox()
{
    QFETCH(QString, path);
    QFETCH(bool, xml);
    QFETCH(QString, text);
    QString title;
    QString shown;
    // The handler may use the local strings by reference, since the box opens and closes within
    // exportToPath below. If no box came up, both would stay empty and the comparisons would fail.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        shown = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!m_dock->flatView()->exportToPath(path, xml));
    QCOMPARE(title, QStringLiteral("Export Error"));
    // Just the beginning of the message is compared, so the box may say more after it.
    QVERIFY2(shown.startsWith(text), qPrintable(shown));
}

void TorsampViewsTest::positionsGoOutAndComeBack()
{
    chooseTable(QStringLiteral("LLC misses"));
    QList<Position3> sent;
    connect(m_dock.get(), &TorsampTablesWidget::selectedPositionChanged, this,
            [&sent](const QString &function, const QString &file, int line, Orq::PositionChangeReason reason) {
                sent.append({function, file, line, int(reason)});
            });
    TorsampTreeView *flat = m_dock->flatView();
    // Finds the first row with this function name below the given parent, in the order shown, or
    // an invalid index if there is none. In the flat view three rows are named compute, so the
    // result is one of them.
    const auto rowOf = [](TorsampTreeView *view, const QString &function, const QModelIndex &parent = QModelIndex()) {
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex index = view->model()->index(row, 0, parent);
            if (index.data().toString() == function)
                return index;
        }
        return QModelIndex();
    };
    const QString main = m_dir.filePath(QStringLiteral("main.c"));
    flat->selectionModel()->setCurrentIndex(rowOf(flat, QStringLiteral("main")),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).function, QStringLiteral("main"));
    // The file goes out with its full path, since saveAndLoad recorded the tables' files under the
    // temporary folder.
    QCOMPARE(sent.at(0).file, main);
    QCOMPARE(sent.at(0).line, 9);
    QCOMPARE(sent.at(0).reason, int(Orq::TorsampTable));
    // A row without a source position, and a function row, send nothing.
    flat->selectionModel()->setCurrentIndex(rowOf(flat, QStringLiteral("??")),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    TorsampTreeView *tree = m_dock->treeView();
    tree->selectionModel()->setCurrentIndex(rowOf(tree, QStringLiteral("compute")),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(sent.size(), 1);

    // A position chosen elsewhere becomes both views' current row, and is
    // not sent back; the tables' own announcements are ignored.
    const QString compute = m_dir.filePath(QStringLiteral("compute.c"));
    m_dock->setSelectedPosition(QStringLiteral("compute"), compute, 8, Orq::StackViewRow);
    QCOMPARE(tree->currentIndex(), rowOf(tree, QStringLiteral("compute")));
    QCOMPARE(flat->currentIndex().data().toString(), QStringLiteral("compute"));
    QCOMPARE(sent.size(), 1);
    // This reason marks a position that came from the tables themselves. Acting on it would let a
    // view's own choice move the views again, so compute stays the current row.
    m_dock->setSelectedPosition(QStringLiteral("main"), main, 9, Orq::TorsampTable);
    QCOMPARE(tree->currentIndex(), rowOf(tree, QStringLiteral("compute")));
    // A position the table does not hold clears the current row, so no earlier choice is left
    // looking like a match.
    m_dock->setSelectedPosition(QStringLiteral("nowhere"), main, 9, Orq::CodeEditor);
    QVERIFY(!tree->currentIndex().isValid());
}

void TorsampViewsTest::descriptionTags_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the harmless tags")
        << QStringLiteral("<p>Counts <b>misses</b> in <i>L1</i>, <em>e</em> <tt>t</tt> <code>c</code><br/>"
                          "x<sub>i</sub><sup>2</sup><br></p>")
        << true;
    // Tag names are matched whatever their case, and blanks inside the angle brackets are
    // accepted.
    QTest::newRow("upper case and blanks") << QStringLiteral("<B>bold</B > < br />") << true;
    // A text without tags is returned as it is, including the bare "&".
    QTest::newRow("no tags") << QStringLiteral("Plain & simple") << true;
    // One tag outside the list is enough to have the whole text escaped, the allowed b tag with
    // it.
    QTest::newRow("a link") << QStringLiteral("<b>see</b> <a href=\"http://x\">here</a>") << false;
    QTest::newRow("an image") << imageDescription << false;
    // A p tag is allowed only in its bare form; a style or any other attribute makes it count as
    // foreign.
    QTest::newRow("attributes on a harmless tag") << QStringLiteral("<p style=\"color:red\">x</p>") << false;
    // The second "<" opens no tag. An angle bracket that is not part of an allowed tag has the
    // same effect as a foreign tag, as do the comment and the tag cut off at the end below.
    QTest::newRow("a lone angle bracket") << QStringLiteral("<b>a</b> < b") << false;
    QTest::newRow("a comment") << QStringLiteral("<!-- x --><b>y</b>") << false;
    QTest::newRow("an unclosed tag") << QStringLiteral("<b>x</b><br") << false;
}

void TorsampViewsTest::descriptionTags()
{
    QFETCH(QString, description);
    QFETCH(bool, kept);
    // The result is either the description unchanged or all of it escaped; there is no mixed form
    // in which some tags survive.
    QCOMPARE(TorsampTablesWidget::descriptionHtml(description), kept ? description : htmlEscape(description, true));
}

// The window's status label names the shown table; the profile's texts
// enter its rich text as text, the full description by the dock's rule.
void TorsampViewsTest::theStatusToolTipShowsTheTableAsText()
{
    // table() escapes these texts for the XML and the reader undoes it, so the table holds the raw
    // markup again and the escaping seen below is done by statusToolTip. The table has no entries;
    // the tooltip is checked for its names and descriptions.
    const PositionMetricTable table =
        TorsampProfile::table(QString(), QStringLiteral("x.table"), QStringLiteral("<b>Loads</b>"),
                              QStringLiteral("std::vector<int> hits"), imageDescription, {});
    const QString tip = TorsampTablesWidget::statusToolTip(table);
    QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;Loads&lt;/b&gt;")), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("std::vector&lt;int&gt; hits")), qPrintable(tip));
    QVERIFY2(tip.contains(htmlEscape(imageDescription, true)), qPrintable(tip));
    // Complements the check above: the description must not appear a second time in its raw form.
    QVERIFY2(!tip.contains(QStringLiteral("<img")), qPrintable(tip));
}

// Registers the portal's services for this test program; initTestCase starts the local portal, and
// the profile's writer needs it.
CORVETH_TEST_SERVICES(TorsampViewsTest, registerPortalServices();)
CORVETH_TEST_MAIN(TorsampViewsTest)

#include "tst_torsampviews.moc"
