// The regions table over a profile with nested regions A, B and C, fed by
// the profile selection as the main window feeds it: its item model and
// delegate, the context menu, the table as text, and the export (written
// whole; a full disk or a folder without write access ends in the "Export
// Error" box). Labels from the profile are escaped in the rich-text tool
// tips.

#include "regionprofiles.h"

#include "modalanswers.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/regionsview.h"
#include "profiler/gui/source/regionsviewitemdelegate.h"
#include "profiler/gui/source/regionsviewitemmodel.h"
#include "testmain.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

// A profile, a selection over it and a regions table connected as the
// main window connects them.
struct Table
{
    // When gathering fails, the error is only printed and the selection gets no data, because a
    // constructor cannot fail a Qt test. Tests therefore check root() before they touch a row.
    explicit Table(const RegionProfiles::Labels &labels = RegionProfiles::Labels())
    {
        QString error;
        profile = RegionProfiles::gather(&error, labels);
        if (!profile) {
            qWarning("%s", qPrintable(error));
            return;
        }
        // Both connections come before setProfilerData(), so that the data announced for the new
        // profile already reaches the view.
        QObject::connect(&selection, &ProfilerDataSelection::regionsDataChanged, &view, &RegionsView::setData);
        QObject::connect(&view, &RegionsView::requestResetRegionColours, &selection,
                         &ProfilerDataSelection::resetRegionColours);
        // The selection gets a bare pointer; ownership stays with the unique_ptr in this struct.
        selection.setProfilerData(profile.get());
        view.resize(700, 300);
    }

    RegionsModelRootItem *root() const { return view.regions(); }
    // Rows here are rows as the view shows them, after sorting. The model behind has its own
    // order, so an index from here must not be passed to the item model directly.
    QModelIndex cell(int row, int column) const { return view.model()->index(row, column); }
    // The sorted row is mapped back first, since itemOf() expects an index of the item model and
    // not one of the sorting proxy.
    RegionsModelItem *item(int row) const { return RegionsViewItemModel::itemOf(sourceCell(row, 0)); }
    // The cast is unchecked: it relies on the view's model being a QSortFilterProxyModel over the
    // item model.
    QModelIndex sourceCell(int row, int column) const
    {
        return static_cast<const QSortFilterProxyModel *>(view.model())->mapToSource(cell(row, column));
    }

    // Members are destroyed in reverse order, so the view goes first, then the selection, and the
    // profile they point into goes last. Keep this order when adding members.
    std::unique_ptr<ProfilerData> profile;
    ProfilerDataSelection selection{nullptr, nullptr, nullptr};
    RegionsView view{nullptr};
};

// Flattens a menu into strings that one QCOMPARE can check: a separator becomes "-", a disabled
// action gets " (off)" appended, and the mnemonic ampersands stay. A disabled "Enable &all" thus
// reads "Enable &all (off)".
QStringList actionTexts(const RegionsView &view)
{
    QStringList texts;
    for (QAction *action : view.contextMenuActions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return texts;
}

// Popups are closed from the innermost outwards, as Qt reports the topmost open one each time,
// until none is left to catch the events of the next step.
void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// The position is in viewport coordinates. sendEvent() delivers at once, and the menu is still
// open on return, so callers can inspect its actions and then have to call closeMenus().
void contextMenuAt(RegionsView &view, const QPoint &position)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, view.viewport()->mapToGlobal(position));
    QApplication::sendEvent(view.viewport(), &event);
}

// Answers the file dialog with `path`; with `boxes`, also a question
// whether to replace the file with Yes, and records the text of the next
// box, which it closes. (An answer waits until its box opens: pass boxes
// only when one will.)
void answerExport(const QString &path, QStringList *boxes = nullptr)
{
    // Has to be armed before exportToFile() is called, because the modal dialog holds up the
    // caller until it is answered.
    whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    if (!boxes)
        return;
    // The answer re-arms itself after a question; it holds itself weakly,
    // and only the waiting answer holds it, so that it goes with its timer.
    auto answerBox = std::make_shared<std::function<void()>>();
    // A strong pointer captured here would make the function own itself and never be freed. With
    // the weak one, the count drops to zero once no waiting answer holds a copy.
    const std::weak_ptr<std::function<void()>> self = answerBox;
    *answerBox = [boxes, self] {
        // Taken while the function runs, this copy moves into the waiting answer and keeps the
        // function alive after answerExport() has returned and its own pointer is gone.
        const std::shared_ptr<std::function<void()>> again = self.lock();
        whenModal<QMessageBox>([boxes, again](QMessageBox *box) {
            // A Yes button marks the question about replacing the file. The next answer is armed
            // before Yes is pressed, since the press lets the export go on and the next box may
            // open from there. The question itself is not recorded.
            if (box->standardButtons() & QMessageBox::Yes) {
                (*again)();
                pressButton(box, QMessageBox::Yes);
                return;
            }
            *boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            // The text was copied above, before this press, as the box may not outlive it.
            pressButton(box, QMessageBox::Ok);
        });
    };
    (*answerBox)();
}

// A file that cannot be opened gives an empty array, just as an empty file does, so a comparison
// with expected text fails in both cases.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Written in the form answerExport() records: window title, a bar, then the text of the box.
const QString exportErrorOpen =
    QStringLiteral("Export Error|Could not open file for writing.\nMake sure you have write access.");

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase() first. A slot ending in
// _data fills a table of rows, and the test of the same name then runs once for each row. The
// tests build their own models and views, so one can be run alone.
class RegionsViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Makes the pointer type known to Qt's meta-type system, where signal spies and queued
    // connections look up the types of signal arguments.
    void initTestCase() { qRegisterMetaType<RegionsModelRootItem *>(); }
    void emptyModel();
    void itemModelColumns();
    void itemModelSetData();
    void colourDialog();
    void timeAndLegendCells_data();
    void timeAndLegendCells();
    void tableAsText();
    void contextMenu();
    void contextMenuActions();
    void exportToFile();
    void failedExportsEndInTheErrorBox_data();
    void failedExportsEndInTheErrorBox();
    void labelsAreEscapedInRichText();
};

// Without a root item the model has no rows but still its five columns, and it must turn down
// invalid indexes in data() and setData() instead of following them to an item.
void RegionsViewTest::emptyModel()
{
    RegionsViewItemModel model(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 5);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));

    // Before the first data the view offers only what needs no regions.
    RegionsView view(nullptr);
    view.resize(400, 200);
    contextMenuAt(view, QPoint(10, 150));
    QCOMPARE(actionTexts(view), QStringList({"Enable &all (off)", "Disable a&ll (off)", "-", "&Reassign colours (off)",
                                             "-", "&Copy to clipboard", "E&xport as CSV..."}));
    closeMenus();
}

// Checks what each column hands to the view and the delegate: a check state without text, the
// glyph data, the label, the share as a number and the colour.
void RegionsViewTest::itemModelColumns()
{
    Table table;
    QVERIFY(table.root());
    const RegionsViewItemModel *model = table.view.itemModel();
    QCOMPARE(model->rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < 5; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"", "Activity", "Label", "Time", "Legend"}));

    // Sorted by the share, largest first.
    QStringList labels;
    for (int row = 0; row < 3; ++row)
        labels << table.cell(row, 2).data().toString();
    QCOMPARE(labels, QStringList({"A", "B", "C"}));

    const RegionsModelItem *a = table.item(0);
    // Regions start out disabled, which the tests that enable one build on.
    QCOMPARE(table.cell(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!table.cell(0, 0).data(Qt::DisplayRole).isValid());
    QVERIFY(table.cell(0, 0).flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(table.cell(0, 2).flags() & Qt::ItemIsUserCheckable));
    QVERIFY(table.cell(0, 1).data().canConvert<RegionsTimeGlyphData>());
    QCOMPARE(table.cell(0, 1).data().value<RegionsTimeGlyphData>().binCount(), TestProfiles::windows);
    // The regions are nested, so time in an inner one counts for those around it too: A has 100, B
    // 75 and C 50. The shares are not meant to add up to 100.
    QCOMPARE(table.cell(0, 3).data().toDouble(), 100.0);
    QCOMPARE(table.cell(1, 3).data().toDouble(), 75.0);
    QCOMPARE(table.cell(0, 4).data().value<QColor>(), a->colour());
    // The tool tip belongs to the whole row: the five columns give the same text, built from the
    // row's glyph data without a particular spot in the glyph.
    for (int column = 0; column < 5; ++column)
        QCOMPARE(table.cell(0, column).data(Qt::ToolTipRole).toString(),
                 a->timeGlyphData().tooltip(nullptr, TimeGlyphSiteNone));
    QVERIFY(!table.cell(0, 2).data(Qt::ToolTipRole).toString().isEmpty());

    // A row past the regions is no index.
    QTest::ignoreMessage(QtDebugMsg, "(RegionsViewItemModel::index) Requested row 3 but only 3 children available");
    QVERIFY(!model->index(3, 0).isValid());
    QVERIFY(!model->index(0, 5).isValid());
    // The table is flat: even a valid row has no parent index.
    QVERIFY(!model->parent(model->index(0, 0)).isValid());
}

void RegionsViewTest::itemModelSetData()
{
    Table table;
    QVERIFY(table.root());
    RegionsViewItemModel *model = table.view.itemModel();
    const QModelIndex first = model->index(0, 0);
    // This is row 0 of the item model, not of the sorted table; the name check at the end shows
    // that it is region A.
    RegionsModelItem *item = RegionsViewItemModel::itemOf(first);
    QSignalSpy enabled(table.root(), &RegionsModelRootItem::modelItemEnabledStatusChanged);

    // The check state toggles, whatever the value says.
    QVERIFY(model->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(item->isEnabled());
    QCOMPARE(enabled.count(), 1);
    // The item is enabled by now, and passing Checked still disables it. The first call did the
    // opposite with Unchecked, so the value plays no part.
    QVERIFY(model->setData(first, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!item->isEnabled());

    // Colours go to the region; other columns change nothing.
    QVERIFY(model->setData(model->index(0, 4), QColor(Qt::cyan), Qt::DisplayRole));
    QCOMPARE(item->colour(), QColor(Qt::cyan));
    // The call reports success although the label stays "A"; a true result is no proof that
    // something changed.
    QVERIFY(model->setData(model->index(0, 2), QStringLiteral("renamed"), Qt::DisplayRole));
    QCOMPARE(item->name(), QStringLiteral("A"));
    // Still two, one for each toggle: neither the colour nor the ignored label counts as a change
    // of the enabled state.
    QCOMPARE(enabled.count(), 2);
}

// Calls the delegate's editorEvent() directly instead of clicking in a shown view. The colour
// dialog is modal within that call, so its answer has to be armed beforehand.
void RegionsViewTest::colourDialog()
{
    Table table;
    QVERIFY(table.root());
    RegionsViewItemDelegate delegate;
    QAbstractItemModel *model = table.view.model();
    const QModelIndex legend = table.cell(0, 4);
    const QColor before = table.item(0)->colour();
    QStyleOptionViewItem option;
    // The button is passed twice, as the one that caused the event and as the state of the
    // buttons.
    const auto release = [](Qt::MouseButton button) {
        return QMouseEvent(QEvent::MouseButtonRelease, QPointF(25, 5), button, button, Qt::NoModifier);
    };

    // A right release, or a left one on the time column, opens nothing.
    QMouseEvent right = release(Qt::RightButton);
    QVERIFY(!delegate.editorEvent(&right, model, option, legend));
    QMouseEvent left = release(Qt::LeftButton);
    QVERIFY(!delegate.editorEvent(&left, model, option, table.cell(0, 3)));
    QVERIFY(!QApplication::activeModalWidget());

    // Cancelled: the colour stays, the click is still taken.
    QString title;
    whenModal<QColorDialog>([&title](QColorDialog *dialog) {
        // Copied out while the dialog exists; it is compared after editorEvent() has returned.
        title = dialog->windowTitle();
        dialog->reject();
    });
    QVERIFY(delegate.editorEvent(&left, model, option, legend));
    QCOMPARE(title, QStringLiteral("Color for 'A'"));
    QCOMPARE(table.item(0)->colour(), before);

    whenModal<QColorDialog>([](QColorDialog *dialog) {
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    QVERIFY(delegate.editorEvent(&left, model, option, legend));
    QCOMPARE(table.item(0)->colour(), QColor(10, 20, 30));
}

// The delegate's two cells against the same drawing made by hand.
void RegionsViewTest::timeAndLegendCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text"); // the time column's text

    // The share is shown with one decimal and a percent sign, so 12.345 becomes "12.3%". Zero is
    // still written out, as "0.0%", and not left blank.
    QTest::newRow("12.345") << 3 << QVariant(12.345) << "12.3%";
    QTest::newRow("0") << 3 << QVariant(0.0) << "0.0%";
    QTest::newRow("legend") << 4 << QVariant::fromValue(QColor(Qt::darkGreen)) << "";
}

void RegionsViewTest::timeAndLegendCells()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    // A plain standard model stands in for the regions, so the cell depends on nothing but the
    // value of the row. setData() without a role writes the edit role, which a standard item also
    // returns as its display data.
    QStandardItemModel model(1, 5);
    model.setData(model.index(0, column), value);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 18);
    option.palette = QPalette(Qt::white);
    // Both images start from the same red, so a background the delegate fails to paint shows up as
    // a difference, and no uninitialised pixels enter the comparison.
    const auto image = [] {
        QImage result(120, 18, QImage::Format_ARGB32);
        result.fill(Qt::red);
        return result;
    };
    QImage painted = image();
    {
        // The inner block ends the painter before its image is used again.
        QPainter painter(&painted);
        RegionsViewItemDelegate().paint(&painter, option, model.index(0, column));
    }
    QImage expected = image();
    {
        QPainter painter(&expected);
        painter.fillRect(option.rect, option.palette.brush(option.palette.currentColorGroup(), QPalette::Base));
        if (column == 3) {
            painter.drawText(option.rect, Qt::AlignRight, text);
        } else {
            // Sixteen pixels in a cell 18 high, starting at y = 1. The order matters: the outline
            // reaches one pixel beyond the rectangle on the right and at the bottom, at x = 36 and
            // y = 17, and the fill drawn after it covers the rest of the outline.
            const QRect square(20, 1, 16, 16);
            painter.drawRect(square);
            painter.fillRect(square, value.value<QColor>());
        }
    }
    QVERIFY(painted == expected);
}

// Checks both text forms against lines put together by hand. The first argument of toString()
// picks the quoted form with a depth column, the second asks for hidden columns as well.
void RegionsViewTest::tableAsText()
{
    Table table;
    QVERIFY(table.root());
    table.root()->child(0)->setEnabled(true, true);
    QVERIFY(table.item(0)->isEnabled());
    // Both headers end in an empty field, which is why the rows below carry an empty last entry.
    QStringList csv{"\"depth\",\"Enabled\",\"Activity\",\"Label\",\"Time\",\"Legend\",\"\""};
    QStringList plain{"Enabled,Activity,Label,Time,Legend,"};
    const QStringList times{"100", "75", "50"};
    for (int row = 0; row < 3; ++row) {
        const RegionsModelItem *item = table.item(row);
        // The activity glyph has no text of its own in a cell, so its share text stands for it;
        // the colour is written by name, in the form "#rrggbb".
        const QStringList fields{row == 0 ? "true" : "false", TimeGlyphDelegate::shareText(item->timeGlyphData()),
                                 item->name(), times.at(row), item->colour().name(), ""};
        // The depth is "0" in every row, as the table has no nested rows. For A the line begins
        // "0","true" and holds "A","100" further on.
        csv << "\"0\",\"" + fields.join("\",\"") + "\"";
        plain << fields.join(',');
    }
    QCOMPARE(table.view.toString(true, false), csv.join('\n') + '\n');
    QCOMPARE(table.view.toString(false, false), plain.join('\n') + '\n');
    // A hidden column is left out unless all columns are asked for.
    table.view.setColumnHidden(1, true);
    QVERIFY(!table.view.toString(false, false).contains(QLatin1String("Activity")));
    QVERIFY(table.view.toString(false, true).contains(QLatin1String("Activity")));

    // The activity column is still hidden here, so the clipboard gets the unquoted text without
    // it.
    table.view.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), table.view.toString(false, false));
}

void RegionsViewTest::contextMenu()
{
    Table table;
    QVERIFY(table.root());
    RegionsView &view = table.view;
    view.show();
    // The row rectangles used for the clicks depend on the laid-out view, so the test waits until
    // the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint onB = view.visualRect(table.cell(1, 2)).center();
    // With B enabled, the menu has to offer "Disable" for it; the other wording is checked in
    // contextMenuActions().
    table.item(1)->setEnabled(true, true);

    contextMenuAt(view, onB);
    QCOMPARE(actionTexts(view), QStringList({"&Disable region 'B'", "-", "Enable &all", "Disable a&ll", "-",
                                             "&Reassign colours", "-", "&Copy to clipboard", "E&xport as CSV..."}));
    closeMenus();

    // Empty space below the rows, and the header even above a row.
    contextMenuAt(view, QPoint(onB.x(), view.viewport()->height() - 2));
    QCOMPARE(actionTexts(view).first(), QStringLiteral("Enable &all"));
    closeMenus();
    view.displayContextMenuInHeader(QPoint(onB.x(), 2));
    QCOMPARE(actionTexts(view).first(), QStringLiteral("Enable &all"));
    closeMenus();

    // One selected row: nothing about highlighted regions; three: both.
    view.selectionModel()->select(table.cell(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    contextMenuAt(view, onB);
    QVERIFY(!actionTexts(view).join('|').contains(QLatin1String("highlighted")));
    closeMenus();
    // The count in the two action texts comes from the selected rows, so selecting the whole table
    // gives 3.
    view.selectAll();
    contextMenuAt(view, onB);
    QVERIFY(actionTexts(view).contains(QStringLiteral("Enable the 3 highlighted regions")));
    QVERIFY(actionTexts(view).contains(QStringLiteral("Disable the 3 highlighted regions")));
    closeMenus();
}

void RegionsViewTest::contextMenuActions()
{
    Table table;
    QVERIFY(table.root());
    RegionsView &view = table.view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Finds an action by its exact text, ampersand included, and gives null when the open menu has
    // none.
    const auto action = [&view](const QString &text) -> QAction * {
        for (QAction *a : view.contextMenuActions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    int rebuilds = 0;
    // Counts how often the selection announces new data. The count runs through the whole test, so
    // each check below builds on the steps before it.
    connect(&table.selection, &ProfilerDataSelection::psvDataChanged, this, [&rebuilds] { ++rebuilds; });

    // A change of the model while the menu is open takes the row's action
    // away.
    contextMenuAt(view, view.visualRect(table.cell(2, 2)).center());
    QAction *enableC = action(QStringLiteral("&Enable region 'C'"));
    QVERIFY(enableC && enableC->isEnabled());
    // Emitted by hand with nothing really changed, on row 0 while the menu is about C: the signal
    // alone is enough to disable the action.
    emit view.itemModel()->dataChanged(view.itemModel()->index(0, 0), view.itemModel()->index(0, 0));
    QVERIFY(!enableC->isEnabled());
    // Triggering a disabled action does nothing in Qt, so the count stays at 0 and C stays
    // disabled for the next step.
    enableC->trigger();
    QCOMPARE(rebuilds, 0);
    closeMenus();

    contextMenuAt(view, view.visualRect(table.cell(2, 2)).center());
    action(QStringLiteral("&Enable region 'C'"))->trigger();
    QCOMPARE(rebuilds, 1);
    QVERIFY(table.selection.regionsCategorisationPolicy()->hasEnabledRegions());
    closeMenus();

    // Several rows at once: one rebuild.
    view.selectAll();
    // C is enabled already, so this adds A and B. The count goes from 1 to 2, not up by one per
    // region.
    contextMenuAt(view, view.visualRect(table.cell(0, 2)).center());
    action(QStringLiteral("Enable the 3 highlighted regions"))->trigger();
    QCOMPARE(rebuilds, 2);
    for (RegionsModelItem *item : table.root()->children())
        QVERIFY(item->isEnabled());
    closeMenus();

    contextMenuAt(view, view.visualRect(table.cell(0, 2)).center());
    action(QStringLiteral("Disable a&ll"))->trigger();
    QCOMPARE(rebuilds, 3);
    QVERIFY(!table.selection.regionsCategorisationPolicy()->hasEnabledRegions());
    closeMenus();

    QSignalSpy reset(&view, &RegionsView::requestResetRegionColours);
    contextMenuAt(view, view.visualRect(table.cell(0, 2)).center());
    action(QStringLiteral("&Reassign colours"))->trigger();
    QCOMPARE(reset.count(), 1);
    closeMenus();
}

// The target is a new name in a fresh folder, so no question or error box is expected and the
// answer is armed without `boxes`. The file must hold the same unquoted text that copying gives.
void RegionsViewTest::exportToFile()
{
    Table table;
    QVERIFY(table.root());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("regions.csv"));
    answerExport(path);
    table.view.exportToFile();
    QCOMPARE(QString::fromUtf8(contentsOf(path)), table.view.toString(false, false));
}

void RegionsViewTest::failedExportsEndInTheErrorBox_data()
{
    QTest::addColumn<QString>("target"); // "full" or "dangling link"
    QTest::addColumn<QString>("box");

    // The reason as the file device gives it: Qt's own text, which for
    // some errors stays English in any locale.
    QTest::newRow("full disk") << "full"
                               << QStringLiteral("Export Error|Could not write the exported data.\nMake sure there is "
                                                 "enough space on the disk.\n")
                                      + qt_error_string(ENOSPC);
    // A link into a folder that does not exist: the file cannot be opened.
    QTest::newRow("cannot open") << "dangling link" << exportErrorOpen;
}

void RegionsViewTest::failedExportsEndInTheErrorBox()
{
    QFETCH(QString, target);
    QFETCH(QString, box);

    Table table;
    QVERIFY(table.root());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path;
    if (target == QLatin1String("full")) {
        path = dir.filePath(QStringLiteral("full.csv"));
        // On Linux this device opens normally and fails each write with ENOSPC, which gives a full
        // disk without filling one.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    } else {
        path = dir.filePath(QStringLiteral("regions.csv"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing/regions.csv")), path));
    }
    QStringList boxes;
    // The list has to outlive the export, since the armed answer writes into it through the
    // pointer.
    answerExport(path, &boxes);
    table.view.exportToFile();
    // Compares the whole list, so a second box or none at all fails too.
    QCOMPARE(boxes, QStringList{box});
    // Nothing but what was there before is left.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // QDir::System is needed for the link to be listed, as Qt counts device files and broken links
    // as system entries. With the hidden files included, a leftover temporary file would show up
    // here as well.
    QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
    // The export must not create the missing folder to make the link work.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// Labels come from the profiled program: in the rich texts of the regions
// family, the footprints and the glyph tool tips they are escaped.
void RegionsViewTest::labelsAreEscapedInRichText()
{
    // Just the innermost label is replaced; the outer two keep "A" and "B", as the footprint texts
    // below show.
    RegionProfiles::Labels labels;
    labels.inner = QStringLiteral("<b>x</b>&y");
    Table table(labels);
    QVERIFY(table.root());
    const QString escaped = QStringLiteral("&lt;b&gt;x&lt;/b&gt;&amp;y");
    // The row is searched by its label, so the test does not depend on the sorting. The match also
    // shows that the cell holds the raw label: escaping belongs to the rich texts alone.
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (table.cell(r, 2).data().toString() == labels.inner)
            row = r;
    QVERIFY(row >= 0);
    const RegionsModelItem *item = table.item(row);
    QCOMPARE(item->name(), labels.inner);
    QCOMPARE(categoryToolTip(item->region()), QStringLiteral("The instrumented region <tt>%1</tt>").arg(escaped));
    QCOMPARE(categoryDescription(item->region()),
             QStringLiteral("in the instrumented region <tt>%1</tt>").arg(escaped));
    const QString tip = table.cell(row, 2).data(Qt::ToolTipRole).toString();
    QVERIFY2(!tip.isEmpty() && !tip.contains(labels.inner) && tip.contains(QLatin1String("&lt;b&gt;")), qPrintable(tip));

    const FootprintCategoryPhylumPtr footprints = table.profile->footprintCategories();
    // The key lists the labels from the outermost region to the innermost, the order in which the
    // texts below name them.
    const CategoryRef footprint =
        footprints->categoryForFootprint(footprintKey({labels.outer, labels.mid, labels.inner}));
    QCOMPARE(footprint->toolTip(),
             QStringLiteral("A,B,%1 (hex hash %2)").arg(escaped, QString::number(footprints->footprintOf(footprint), 16)));
    QCOMPARE(footprint->description(), QStringLiteral("The sequence of region labels: <tt>A,B,%1</tt>").arg(escaped));
}

CORVETH_TEST_MAIN(RegionsViewTest)

#include "tst_regionsview.moc"
