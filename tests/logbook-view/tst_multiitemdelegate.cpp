/*
 * Checks the delegate that hands each cell to another delegate according to the value stored under
 * Qt::UserRole: the choice itself, size hints, painted pixels and the signal that reports changed
 * sizes. The tests share one tree, one model that holds a single cell, and one delegate created
 * before the first test. The painting tests follow one path: cell() rebuilds the model, option()
 * gives each text state its own colour, paint() draws into an image and pixelsOf() counts colours
 * in it. An index from cell() holds only until cell() is called again.
 */
#include "debugger/gui/logbook/multiitemdelegate.h"
#include "testmain.h"

#include "debugger/gui/variables/cachedsizehintitemdelegate.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>

namespace {

// The three colours differ from one another and from the white background, so a counted pixel
// tells which palette entry the text was drawn with.
const QColor textColour(200, 0, 0);
const QColor highlightedTextColour(0, 160, 0);
const QColor disabledTextColour(0, 0, 210);

// A full block at a large size: its inside is drawn in the exact colour.
const QString blockHtml = QStringLiteral("<span style=\"font-size:40px\">&#x2588;&#x2588;</span>");

// Counts exact matches only, so pixels blended with the background at a glyph's edge are left out.
// QRect's bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. The area must lie within the image.
int pixelsOf(const QImage &image, const QColor &colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestMultiItemDelegate : public QObject
{
    Q_OBJECT

private:
    QTreeView m_tree;
    QStandardItemModel m_model;
    MultiItemDelegate *m_delegate = nullptr;

    // An invalid kind leaves Qt::UserRole unset instead of storing an empty value there. The text
    // may be any variant: variableListCell() passes a list.
    QModelIndex cell(const QVariant &text, const QVariant &kind)
    {
        m_model.clear();
        auto *item = new QStandardItem;
        item->setData(text, Qt::DisplayRole);
        if (kind.isValid())
            item->setData(kind, Qt::UserRole);
        m_model.appendRow(item);
        return m_model.index(0, 0);
    }

    QStyleOptionViewItem option(const QRect &rect, QStyle::State state) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&m_tree);
        option.rect = rect;
        // Replaces the state that initFrom() took from the tree, so that the test alone decides
        // whether the cell is enabled, active or selected.
        option.state = state;
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Text, textColour);
        palette.setColor(QPalette::Inactive, QPalette::Text, textColour);
        // Set for the active group alone, so a selected cell must also carry State_Active to show
        // this colour. Ordinary text has the same colour in the active and inactive groups.
        palette.setColor(QPalette::Active, QPalette::HighlightedText, highlightedTextColour);
        palette.setColor(QPalette::Disabled, QPalette::Text, disabledTextColour);
        palette.setColor(QPalette::Base, Qt::white);
        option.palette = palette;
        return option;
    }

    QImage paint(const QModelIndex &index, const QStyleOptionViewItem &option, const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_delegate->paint(&painter, option, index);
        return image;
    }

private slots:
    void initTestCase()
    {
        m_tree.setModel(&m_model);
        // The tree is the parent and so deletes the delegate; the pointer needs no cleanup here.
        m_delegate = new MultiItemDelegate(&m_tree);
    }

    void delegateByKind_data()
    {
        // The expected number is an index into the array built in delegateByKind(). Only 1 and 2
        // choose a special delegate; 3 and a text that is no number fall back to 0, while true
        // converts to the integer 1.
        QTest::addColumn<QVariant>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("rich text") << QVariant(1) << 1;
        QTest::newRow("variable list") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 0;
        QTest::newRow("a text") << QVariant(QStringLiteral("rich")) << 0;
        QTest::newRow("true") << QVariant(true) << 1;
    }

    void delegateByKind()
    {
        QFETCH(QVariant, kind);
        QFETCH(int, expected);
        // Elements of a braced list are evaluated from left to right, so each delegateFor() call
        // is done with its index before the next cell() clears the model.
        QAbstractItemDelegate *delegates[] = {m_delegate->delegateFor(cell(QString(), QVariant())),
                                              m_delegate->delegateFor(cell(QString(), 1)),
                                              m_delegate->delegateFor(cell(QString(), 2))};
        QVERIFY(delegates[0] != delegates[1] && delegates[1] != delegates[2] && delegates[0] != delegates[2]);
        QCOMPARE(delegates[2]->metaObject()->className(), "VariableListDelegate");
        // Pointers are compared, so the same kind must give the same delegate object again, not
        // just another one of its class.
        QCOMPARE(m_delegate->delegateFor(cell(QString(), kind)), delegates[expected]);
        for (QAbstractItemDelegate *delegate : delegates)
            QCOMPARE(delegate->parent(), &m_tree);
    }

    void plainTextWrapsAndGrows()
    {
        // Forty words make 199 characters, which take several lines at a width of 120 pixels if
        // the text wraps.
        const QString longText = QStringLiteral("word ").repeated(40).trimmed();
        const QStyleOptionViewItem narrow = option(QRect(0, 0, 120, 20), QStyle::State_Enabled);
        const QSize oneLine = m_delegate->sizeHint(narrow, cell(QStringLiteral("word"), QVariant()));
        const QSize wrapped = m_delegate->sizeHint(narrow, cell(longText, QVariant()));
        QVERIFY2(wrapped.height() >= 3 * oneLine.height(), qPrintable(QStringLiteral("%1 vs %2")
                                                                        .arg(wrapped.height())
                                                                        .arg(oneLine.height())));
        // Kind 3 is painted as plain text but keeps its own layout.
        QCOMPARE(m_delegate->sizeHint(narrow, cell(longText, 3)).height(), oneLine.height());
    }

    void richTextIsClippedAndMeasuredWhole()
    {
        const QString table = QStringLiteral("<table><tr><td>%1</td><td>%1</td><td>%1</td></tr></table>")
                                  .arg(blockHtml);
        const QModelIndex index = cell(table, 1);
        const QSize hint = m_delegate->sizeHint(option(QRect(0, 0, 60, 60), QStyle::State_Enabled), index);
        // The option offers 60 pixels, yet the hint must exceed 200: it tells what the whole table
        // needs, not what the cell has.
        QVERIFY2(hint.width() > 200, qPrintable(QString::number(hint.width())));
        QVERIFY(hint.height() >= 40);

        // The cell covers columns 10 to 69 of the image. Starting at 10 rather than 0 also reveals
        // drawing that ignores the position of the cell.
        const QImage image = paint(index, option(QRect(10, 0, 60, 60), QStyle::State_Enabled | QStyle::State_Active),
                                   QSize(300, 60));
        QVERIFY(pixelsOf(image, textColour, QRect(10, 0, 60, 60)) > 20);
        // Nothing beyond the cell's edge, though the table is wider.
        QCOMPARE(pixelsOf(image, textColour, QRect(70, 0, 230, 60)), 0);
        QCOMPARE(pixelsOf(image, textColour, QRect(0, 0, 10, 60)), 0);
    }

    void richTextColours_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("unselected") << int(QStyle::State_Enabled | QStyle::State_Active) << textColour;
        QTest::newRow("selected") << int(QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected)
                                  << highlightedTextColour;
        // Without State_Enabled the cell counts as disabled, so the text has to come from the
        // disabled group.
        QTest::newRow("disabled") << int(QStyle::State_None) << disabledTextColour;
    }

    void richTextColours()
    {
        QFETCH(int, state);
        QFETCH(QColor, colour);
        const QRect rect(0, 0, 200, 60);
        const QImage image = paint(cell(blockHtml, 1), option(rect, QStyle::State(state)), rect.size());
        QVERIFY(pixelsOf(image, colour, rect) > 100);
        // A selected cell, for example, must not hold a single pixel in the ordinary or the
        // disabled text colour.
        for (const QColor &other : {textColour, highlightedTextColour, disabledTextColour}) {
            if (other != colour)
                QCOMPARE(pixelsOf(image, other, rect), 0);
        }
    }

    void variableListCell()
    {
        const QVariantList values{QVariant(QVariantList{QStringLiteral("tp 1")}),
                                  QVariant(QVariantList{QStringLiteral("x:"), QStringLiteral("42")})};
        const QModelIndex index = cell(QVariant(values), 2);
        const QRect rect(0, 0, 300, 30);
        QStyleOptionViewItem selected = option(rect, QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected);
        // option() leaves the highlight colour alone, so it is set here, in the group that
        // State_Active selects.
        selected.palette.setColor(QPalette::Active, QPalette::Highlight, QColor(250, 250, 0));
        const QImage image = paint(index, selected, rect.size());
        // The item-view background is drawn under the list.
        QVERIFY(pixelsOf(image, QColor(250, 250, 0), rect) > rect.width() * rect.height() / 2);
        // Measured by the variables' own delegate, which keeps its layout.
        const QStyleOptionViewItem plain = option(rect, QStyle::State_Enabled);
        QCOMPARE(m_delegate->sizeHint(plain, index), m_delegate->delegateFor(index)->sizeHint(plain, index));
        // Its batched measuring reaches the tree through this delegate.
        QSignalSpy changed(m_delegate, &QAbstractItemDelegate::sizeHintChanged);
        auto *variables = qobject_cast<CachedSizeHintItemDelegate *>(m_delegate->delegateFor(index));
        // Painting and measuring have to come first: by now the variables' delegate must have a
        // size hint waiting for its batched update.
        QVERIFY(variables && variables->hasPendingSizeHints());
        // The update runs on the inner delegate while the spy listens to the outer one, so the
        // count of 1 proves that the signal is passed on once.
        variables->doBatchedUpdateCachedSizeHints();
        QCOMPARE(changed.count(), 1);
    }
};

CORVETH_TEST_MAIN(TestMultiItemDelegate)
#include "tst_multiitemdelegate.moc"
