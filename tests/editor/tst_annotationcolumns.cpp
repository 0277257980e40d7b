// The numbered annotation columns of the source text widget: their order
// and widths in the margin, the cells of folded runs painted and explained
// as one, line colours from a model role under the explicit highlight
// lines, folding of code without annotations, and clicks that do not
// become marks.

#include "editor/multiindexabstractitemdelegate.h"
#include "editor/plainscrivelwidget.h"
#include "testmain.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBlock>

namespace {

const int colourRole = Qt::UserRole;

// A delegate that fills its cells in one colour and notes the rows of
// every cell it painted.
class RecordingDelegate : public Scrivel::MultiIndexAbstractItemDelegate
{
public:
    explicit RecordingDelegate(QColor colour) : m_colour(colour) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paintIndexes(painter, option, {index});
    }
    void paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                      const QList<QModelIndex> &indexes) const override
    {
        QList<int> rows;
        for (const QModelIndex &index : indexes)
            rows << index.row();
        cells << rows;
        painter->fillRect(option.rect, m_colour);
    }
    QString indexesToolTipText(const QList<QModelIndex> &indexes) const override
    {
        QStringList rows;
        for (const QModelIndex &index : indexes)
            rows << QString::number(index.row());
        return QStringLiteral("rows ") + rows.join(QLatin1Char(','));
    }

    mutable QList<QList<int>> cells;

private:
    QColor m_colour;
};

const char source[] = "void a(void)\n" // 1
                      "{\n"            // 2
                      "    one();\n"   // 3
                      "    two();\n"   // 4
                      "}\n"            // 5
                      "void b(void)\n" // 6
                      "{\n"            // 7
                      "    three();\n" // 8
                      "}\n";           // 9

// A list model of `rows` rows whose listed lines hold display data, and a
// line colour where one is given.
std::unique_ptr<QStandardItemModel> lineModel(int rows, const QList<int> &annotated,
                                              const QMap<int, QColor> &colours = {})
{
    auto model = std::make_unique<QStandardItemModel>(rows, 1);
    for (int line : annotated)
        model->setData(model->index(line, 0), QStringLiteral("line %1").arg(line));
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        model->setData(model->index(it.key(), 0), it.value(), colourRole);
    return model;
}

} // namespace

class TestAnnotationColumns : public QObject
{
    Q_OBJECT

private slots:
    void columnsInIdOrder();
    void foldedRunIsOneCell();
    void lineColoursFromTheModelRole();
    void foldUnannotatedKeepsAnnotatedCode();
    void clicksOnAnnotationsNeedNotRequestMarks();
    void contextMenuAndToolTipOfTheColumn();

private:
    std::unique_ptr<Scrivel::PlainScrivelWidget> widget();

    Scrivel::MimeDatabase m_database;
};

std::unique_ptr<Scrivel::PlainScrivelWidget> TestAnnotationColumns::widget()
{
    auto w = std::make_unique<Scrivel::PlainScrivelWidget>(&m_database, nullptr);
    w->openBuffer(QStringList(QString::fromLatin1(source)), QStringLiteral("two.c"));
    w->resize(400, 300);
    return w;
}

void TestAnnotationColumns::columnsInIdOrder()
{
    auto w = widget();
    const int plain = w->marginWidth();
    RecordingDelegate first(Qt::red);
    RecordingDelegate second(Qt::blue);
    w->setLineAnnotationDelegate(3, &second, 20);
    w->setLineAnnotationDelegate(0, &first, 30);
    // Hidden until annotations are shown.
    QCOMPARE(w->marginWidth(), plain);
    QCOMPARE(w->annotationIdAt(5), -1);
    w->setLineAnnotationVisible(true);
    QCOMPARE(w->marginWidth(), plain + 50);
    QCOMPARE(w->annotationIdAt(29), 0);
    QCOMPARE(w->annotationIdAt(30), 3);
    QCOMPARE(w->annotationIdAt(50), -1);
    // A new width, and a column without a delegate takes no room.
    w->setLineAnnotationWidth(3, 10);
    QCOMPARE(w->marginWidth(), plain + 40);
    w->setLineAnnotationDelegate(0, nullptr, 0);
    QCOMPARE(w->marginWidth(), plain + 10);
    QCOMPARE(w->annotationIdAt(5), 3);
}

void TestAnnotationColumns::foldedRunIsOneCell()
{
    auto w = widget();
    auto model = lineModel(10, {3, 4, 8});
    RecordingDelegate delegate(Qt::red);
    w->setLineAnnotationVisible(true);
    w->setLineAnnotationDelegate(0, &delegate, 30);
    w->setLineAnnotationModel(0, model.get(), -1);
    QVERIFY(w->isFoldable(2));
    w->fold(2);
    QVERIFY(w->isFolded(2));

    // Line 2 stands for lines 2 to 5 (its run), the others for themselves.
    QCOMPARE(w->annotationIndexes(0, 2).size(), 4);
    QCOMPARE(w->annotationIndexes(0, 8).size(), 1);
    QCOMPARE(w->annotationToolTip(0, 2), QStringLiteral("rows 2,3,4,5"));
    QCOMPARE(w->annotationToolTip(0, 8), QStringLiteral("rows 8"));
    // A line beyond the model has no cell.
    QVERIFY(w->annotationIndexes(0, 12).isEmpty());

    delegate.cells.clear();
    const QImage image = w->grab().toImage();
    QVERIFY(delegate.cells.contains(QList<int>{2, 3, 4, 5}));
    QVERIFY(delegate.cells.contains(QList<int>{1}));
    QVERIFY(delegate.cells.contains(QList<int>{9}));
    for (const QList<int> &cell : qAsConst(delegate.cells))
        QVERIFY2(!cell.contains(3) || cell.first() == 2, "a hidden line painted on its own");
    // The column is painted at the margin's left.
    const QRect cr = w->contentsRect();
    QCOMPARE(image.pixelColor(cr.left() + 10, cr.top() + 4), QColor(Qt::red));
}

void TestAnnotationColumns::lineColoursFromTheModelRole()
{
    auto w = widget();
    auto model = lineModel(10, {3, 4}, {{3, QColor(Qt::yellow)}, {4, QColor(Qt::cyan)}});
    w->setLineAnnotationModel(0, model.get(), colourRole);
    auto colours = [&w] {
        QMap<int, QColor> found;
        for (const QTextEdit::ExtraSelection &s : w->extraSelections(Scrivel::BaseScrivelWidget::HighlightLineSelection))
            found.insert(s.cursor.blockNumber() + 1, s.format.background().color());
        return found;
    };
    QCOMPARE(colours(), (QMap<int, QColor>{{3, QColor(Qt::yellow)}, {4, QColor(Qt::cyan)}}));
    // An explicit highlight wins over the model's colour.
    w->setHighlightLines({{4, QColor(Qt::magenta)}});
    QCOMPARE(colours(), (QMap<int, QColor>{{3, QColor(Qt::yellow)}, {4, QColor(Qt::magenta)}}));
    // Changed model data shows without a refresh: answers arrive late.
    model->setData(model->index(3, 0), QColor(Qt::green), colourRole);
    QCOMPARE(colours().value(3), QColor(Qt::green));
    model->insertRow(1);
    QCOMPARE(colours().value(5), QColor(Qt::cyan));
    // No role: no model colours.
    w->setLineAnnotationModel(0, model.get(), -1);
    QCOMPARE(colours(), (QMap<int, QColor>{{4, QColor(Qt::magenta)}}));
    w->setHighlightLinesEnabled(false);
    QVERIFY(colours().isEmpty());
}

void TestAnnotationColumns::foldUnannotatedKeepsAnnotatedCode()
{
    auto w = widget();
    auto model = lineModel(10, {8});
    w->setLineAnnotationModel(0, model.get(), -1);
    w->foldUnannotated();
    QVERIFY(w->isFolded(2));
    QVERIFY(!w->isFolded(7));
    QVERIFY(w->document()->findBlockByNumber(7).isVisible());
    QVERIFY(w->isLineAnnotated(8));
    QVERIFY(!w->isLineAnnotated(3));
}

void TestAnnotationColumns::clicksOnAnnotationsNeedNotRequestMarks()
{
    auto w = widget();
    RecordingDelegate delegate(Qt::red);
    auto model = lineModel(10, {1});
    w->setLineAnnotationVisible(true);
    w->setLineAnnotationDelegate(0, &delegate, 30);
    w->setLineAnnotationModel(0, model.get(), -1);
    w->show();
    QSignalSpy clicked(w.get(), &Scrivel::BaseScrivelWidget::annotationClicked);
    QSignalSpy marks(w.get(), &Scrivel::BaseScrivelWidget::markRequested);
    const QRect cr = w->contentsRect();
    QWidget *margin = w->childAt(cr.left() + 5, cr.top() + 4);
    QVERIFY(margin);
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, QPoint(5, 4));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), 0);
    QCOMPARE(clicked.first().at(1).toInt(), 1);
    QCOMPARE(marks.count(), 1);
    w->setLineAnnotationClicksRequestMarks(false);
    QTest::mouseClick(margin, Qt::LeftButton, Qt::NoModifier, QPoint(5, 4));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(marks.count(), 1);
}

// A context-menu request in the column reaches its listeners with the line,
// its model index and the menu before the menu shows (an empty menu never
// shows); a null delegate removes the column.
void TestAnnotationColumns::contextMenuAndToolTipOfTheColumn()
{
    auto w = widget();
    RecordingDelegate delegate(Qt::red);
    auto model = lineModel(10, {1, 2});
    w->setLineAnnotationVisible(true);
    w->setLineAnnotationDelegate(1, &delegate, 30);
    w->setLineAnnotationModel(1, model.get(), -1);
    w->show();
    QSignalSpy menus(w.get(), &Scrivel::BaseScrivelWidget::annotationContextMenuRequested);
    bool menuGiven = false;
    connect(w.get(), &Scrivel::BaseScrivelWidget::annotationContextMenuRequested, this,
            [&menuGiven](int, int, const QModelIndex &, QMenu *menu) { menuGiven = menu && menu->isEmpty(); });
    const QRect cr = w->contentsRect();
    QWidget *margin = w->childAt(cr.left() + 5, cr.top() + 4);
    QVERIFY(margin);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 4), margin->mapToGlobal(QPoint(5, 4)));
    QCoreApplication::sendEvent(margin, &event);
    QCOMPARE(menus.count(), 1);
    QCOMPARE(menus.first().at(0).toInt(), 1);
    QCOMPARE(menus.first().at(1).toInt(), 1);
    QCOMPARE(menus.first().at(2).value<QModelIndex>(), model->index(1, 0));
    QVERIFY(menuGiven);
    QCOMPARE(w->annotationToolTip(1, 2), QStringLiteral("rows 2"));
    const int withColumn = w->marginWidth();
    w->setLineAnnotationWidth(1, 50);
    QCOMPARE(w->marginWidth(), withColumn + 20);
    w->setLineAnnotationDelegate(1, nullptr, 0);
    QCOMPARE(w->marginWidth(), withColumn - 30);
    QCOMPARE(w->annotationIdAt(5), -1);
}

CORVETH_TEST_MAIN(TestAnnotationColumns)

#include "tst_annotationcolumns.moc"
