// How process-list rows look: boxes in lines, selection and state colours,
// the focus ring, the faded frame, the summary's counts by state with their
// tool tips and reserved width, the description of the selected item and
// the label of a long name. Rows are rendered into images and a few pixels
// and tool-tip areas are checked.

#include "plisttesting.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "launch/values/launchparams.h"
#include "testmain.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

QImage renderRow(PListRow *row)
{
    QImage image(row->size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    row->render(&image);
    return image;
}

// The colour inside an item's box, away from its number and outline.
QColor boxFill(const QImage &image, const PListRow *row, int item)
{
    const QRect box = row->itemRect(item);
    return image.pixelColor(box.topLeft() + QPoint(3, 3));
}

// The darkest grey level in the rectangle of the image.
int darkestIn(const QImage &image, const QRect &area)
{
    int darkest = 255;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

}  // namespace

class TestPListPainting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxesInLines();
    void selectionShownOnTheCurrentRowOnly();
    void focusRing();
    void fadedFrameAroundSelectedStates();
    void summaryCounts();
    void countsReserveTheJobsDigits();
    void selectedItemDescription();
    void longNames();

private:
    std::unique_ptr<TestProcessList> list;
};

void TestPListPainting::init()
{
    list.reset(new TestProcessList);
    list->show();
}

void TestPListPainting::cleanup()
{
    list.reset();
}

void TestPListPainting::boxesInLines()
{
    const int cols = list->getColumns();
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-%1").arg(cols + 3));
    const QImage image = renderRow(row);
    const QColor unselected(136, 223, 136);
    QCOMPARE(boxFill(image, row, 0), unselected);
    QCOMPARE(boxFill(image, row, cols - 1), unselected);
    // The first item of the second line, gap + boxH lower.
    QCOMPARE(row->itemPosition(cols).y() - row->itemPosition(0).y(), list->getGap() + list->getBoxHeight());
    QCOMPARE(boxFill(image, row, cols), unselected);
    QCOMPARE(boxFill(image, row, cols + 3), unselected);
    // Past the last box the row's colour shows.
    const QPoint past = row->itemRect(cols + 3).topLeft() + QPoint(list->getGap() + list->getBoxWidth() + 3, 3);
    QCOMPARE(image.pixelColor(past), row->getRowColor());
    // A picture sits over the gaps at the box's lower right corner.
    QPixmap picture(6, 6);
    picture.fill(Qt::red);
    row->addItem(2, picture);
    const QImage withPicture = renderRow(row);
    const QRect box2 = row->itemRect(2);
    const int gap = list->getGap();
    QCOMPARE(withPicture.pixelColor(box2.right() + gap, box2.bottom() + gap), QColor(Qt::red));
    QCOMPARE(withPicture.pixelColor(box2.right() + gap - 6, box2.bottom() + gap - 6), unselected);
    // Below the rows the list is grey.
    const QImage whole = list->grab().toImage();
    QCOMPARE(whole.pixelColor(list->width() / 2, list->height() - 10), QColor(127, 127, 127));
    // The label column darkens towards the left edge.
    QVERIFY(qGray(image.pixel(1, row->height() - 2)) < qGray(image.pixel(list->getLabelWidth(), row->height() - 2)));
}

void TestPListPainting::selectionShownOnTheCurrentRowOnly()
{
    PListRow *a = list->rowWith(QStringLiteral("A"), QStringLiteral("0-7"));
    PListRow *b = list->rowWith(QStringLiteral("B"), QStringLiteral("0-7"));
    list->updateSelectionNew(a, 2);
    QCOMPARE(boxFill(renderRow(a), a, 2), QColor(191, 255, 191));
    list->setCurrentRow(b);
    QVERIFY(a->isItemSelected(2));
    QCOMPARE(boxFill(renderRow(a), a, 2), QColor(136, 223, 136));

    // Ellipses leave the corners of their boxes to the row.
    list->setItemShape(EllipseShape);
    const QImage image = renderRow(b);
    QCOMPARE(image.pixelColor(b->itemRect(0).topLeft() + QPoint(1, 1)), b->getRowColorHL());
    QCOMPARE(image.pixelColor(b->itemRect(0).center() + QPoint(0, list->getBoxHeight() / 3)),
             QColor(136, 223, 136));
}

void TestPListPainting::focusRing()
{
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-7"));
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    list->updateSelectionNew(row, 3);
    // The outline along the top of the box: dotted has gaps, solid none.
    const auto outlineGaps = [&] {
        const QImage image = renderRow(row);
        const QRect box = row->itemRect(3).adjusted(1, 1, -1, -1);
        int light = 0;
        for (int x = box.left() + 2; x < box.right() - 2; ++x)
            light += qGray(image.pixel(x, box.top())) > 100;
        return light;
    };
    row->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return row->hasFocus(); }));
    QVERIFY(outlineGaps() > 0);
    list->updateSelectionNew(row, 4);
    row->clearFocus();
    list->setLastItem(3);
    QCOMPARE(outlineGaps(), 0);
}

void TestPListPainting::fadedFrameAroundSelectedStates()
{
    list->setNumStates(2);
    list->setStateColors(0, QColor(0, 0, 255), QColor(0, 255, 255));
    list->setStateColors(1, QColor(255, 0, 0), QColor(255, 255, 0));
    list->setUsingStates(true);
    list->setFadedMode(true);
    PListRow *row = list->rowWith(QStringLiteral("Group"), QStringLiteral("0-7"));
    row->setRowColorHL(QColor(250, 250, 250));
    list->setItemState(5, 1);
    list->updateSelectionNew(row, ProcessSet(QStringLiteral("4-5")));

    const QImage image = renderRow(row);
    QCOMPARE(boxFill(image, row, 4), QColor(0, 255, 255));
    QCOMPARE(boxFill(image, row, 5), QColor(255, 255, 0));
    QCOMPARE(boxFill(image, row, 6), QColor(0, 0, 255));
    // A frame gap pixels wide around a selected box, none around others.
    const int gap = list->getGap();
    const QPoint belowSelected = row->itemRect(4).bottomLeft() + QPoint(3, gap - 1);
    const QPoint belowOther = row->itemRect(6).bottomLeft() + QPoint(3, gap - 1);
    QCOMPARE(image.pixelColor(belowSelected), QColor(250, 250, 250));
    QCOMPARE(image.pixelColor(belowOther), row->getRowColorFaded());
}

void TestPListPainting::summaryCounts()
{
    list->setNumStates(3);
    list->setUsingStates(true);
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    list->setItemsState(ProcessSet(QStringLiteral("0-99")), 1);
    renderRow(all);

    // One area for each state's count, with the state's members.
    const auto &areas = all->getToolTipAreas();
    QCOMPARE(int(areas.size()), 3);
    QCOMPARE(areas[0].second, QStringLiteral("100-11999"));
    QCOMPARE(areas[1].second, QStringLiteral("0-99"));
    QCOMPARE(areas[2].second, QString());
    // A state without items is written in the muted colour, the others in
    // the row's text colour (black on the default grey).
    const QImage image = renderRow(all);
    QVERIFY(darkestIn(image, areas[1].first) < 40);
    QVERIFY(darkestIn(image, areas[2].first) >= 60);
    // The row shows an area's text as its tool tip.
    QHelpEvent help(QEvent::ToolTip, areas[1].first.center(), all->mapToGlobal(areas[1].first.center()));
    QApplication::sendEvent(all, &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("0-99"));

    // A list cut short gets an area with the longer list.
    ProcessSet scattered;
    for (int rank = 0; rank < 12000; rank += 5)
        scattered.add(rank);
    scattered.add(3);
    PListRow *every = list->rowWith(QStringLiteral("Scattered"), scattered.toString());
    list->setView(SummaryView);
    renderRow(every);
    QCOMPARE(int(every->getToolTipAreas().size()), 4);
    QVERIFY(every->getToolTipAreas().front().second.startsWith(QStringLiteral("0,3,5,10,")));
}

void TestPListPainting::countsReserveTheJobsDigits()
{
    VSystem2 system{LaunchParams()};
    list->setNumStates(2);
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-79"), true);
    list->setView(SummaryView);
    const auto secondColumnStart = [&](int processes) {
        VProcess::setSessionState(processes, 0, 0);
        renderRow(all);
        return all->getToolTipAreas().at(1).first.left() - all->getToolTipAreas().at(0).first.left();
    };
    const int four = secondColumnStart(80);
    QCOMPARE(secondColumnStart(9999), four);
    QCOMPARE(secondColumnStart(12000) - four, QFontMetrics(all->font()).horizontalAdvance(QStringLiteral("0")));
    VProcess::setSessionState(0, 0, 0);
}

void TestPListPainting::selectedItemDescription()
{
    PListRow *all = list->rowWith(QStringLiteral("All"), QStringLiteral("0-11999"), true);
    list->setNumStates(2);
    list->toolTips[42] = QStringLiteral("Rank 42<br />on node n042");
    list->toolTips[43] = QStringLiteral("Rank 43");
    list->updateSelectionNew(all, 42);
    QCOMPARE(all->height(), all->getHeight());
    renderRow(all);
    QVERIFY(!all->itemEntryField()->isHidden());
    QCOMPARE(all->itemEntryField()->text(), QStringLiteral("42"));

    // Two lines: the first is shown, the whole text is the tool tip.
    const auto &areas = all->getToolTipAreas();
    QCOMPARE(areas.back().second, QStringLiteral("Rank 42\non node n042"));
    const QRect shown = areas.back().first;
    QVERIFY(shown.top() >= all->height() / 2);
    QVERIFY(shown.left() > all->itemEntryField()->geometry().right());
    const int areasWithTwoLines = int(areas.size());

    // One line needs no tool tip of its own; a row that is not current
    // shows neither the line nor the field.
    list->updateSelectionNew(all, 43);
    renderRow(all);
    QCOMPARE(int(all->getToolTipAreas().size()), areasWithTwoLines - 1);
    PListRow *other = list->rowWith(QStringLiteral("Other"), QStringLiteral("0-40"));
    list->setCurrentRow(other);
    renderRow(all);
    QVERIFY(all->itemEntryField()->isHidden());
    QVERIFY(all->getToolTipAreas().back().first.bottom() < all->height());
}

void TestPListPainting::longNames()
{
    const QString longName = QStringLiteral("A group with a name far too long for the label column");
    PListRow *row = list->rowWith(longName, QStringLiteral("0-99"));
    QCOMPARE(row->getName(), longName);
    QVERIFY(row->getShortName().endsWith(QStringLiteral("...")));
    QVERIFY(QFontMetrics(row->font()).horizontalAdvance(QStringLiteral("[ ") + row->getShortName()
                                                        + QStringLiteral(" ]"))
            <= list->getLabelWidth() - 2 * list->getGap());

    // Not current: the name wraps over the whole row height, and the editor
    // opens over the whole row.
    renderRow(row);
    row->editName();
    QCOMPARE(row->nameEditorField()->geometry().top(), 0);
    QCOMPARE(row->nameEditorField()->height(), row->height());
    row->nameEditorField()->hide();

    // Current with the expand button: the short name on the upper half and
    // the editor there too.
    list->setCurrentRow(row);
    QVERIFY(row->showsExpandButton());
    QCOMPARE(row->expandButtonWidget()->text(), QStringLiteral("Show processes"));
    renderRow(row);
    QVERIFY(QTest::qWaitFor([&] { return !row->expandButtonWidget()->isHidden(); }));
    row->editName();
    QCOMPARE(row->nameEditorField()->geometry().top(), list->getGap() / 2);
    QCOMPARE(row->nameEditorField()->height(), row->height() / 2 - list->getGap());

    // The button shows the boxes.
    row->expandButtonWidget()->click();
    QCOMPARE(row->getEffectiveView(), int(DetailedView));
    QCOMPARE(row->height(), row->getHeight());
    QCOMPARE(boxFill(renderRow(row), row, 99), QColor(136, 223, 136));
}

CORVETH_TEST_MAIN(TestPListPainting)
#include "tst_plistpainting.moc"
