// The parallel stack view over a runaway recursion, a chain of 200,000
// frames: shown, opened and folded from the menu, exported as text, CSV
// and XML, and replaced by a new tree, all without running out of stack.

#include "stacktree.h"

#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include "tests/support/testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using StackTree::frame;

namespace {

constexpr int chainDepth = 200000;

// main calling recurse1 ... recurse<depth-1>, the last frame with source.
std::unique_ptr<PSVModelItem> recursion(const QString &name, int depth)
{
    auto root = std::make_unique<PSVModelItem>();
    PSVModelItem *item = frame(root.get(), QStringLiteral("main"));
    for (int level = 1; level < depth; ++level) {
        const bool last = level == depth - 1;
        item = frame(item, name + QString::number(level), last ? QStringLiteral("/src/r.c") : QString(),
                     last ? 7 : -1);
    }
    return root;
}

// The row `depth` levels below the top, down the first children.
QModelIndex rowAt(const QAbstractItemModel &model, int depth)
{
    QModelIndex index = model.index(0, 0);
    for (int level = 0; level < depth && index.isValid(); ++level)
        index = model.index(0, 0, index);
    return index;
}

QByteArray exported(ParallelStackView &view, int format)
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::WriteOnly) || !view.writeExport(&buffer, format, false))
        return QByteArray();
    return buffer.data();
}

QAction *menuEntry(ParallelStackView &view, const QModelIndex &index, const QString &text)
{
    const QPoint pos = view.visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view.viewport(), &event);
    for (QAction *action : view.contextMenu().actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestDeepStackView : public QObject
{
    Q_OBJECT

private slots:
    void runawayRecursion()
    {
        const std::unique_ptr<PSVModelItem> first = recursion(QStringLiteral("recurse"), chainDepth);
        ParallelStackView view(new ParallelStackViewModel);
        const ParallelStackViewModel &model = *view.stackModel();
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The chain opens towards its source as deep as the view opens rows.
        view.setPsvData(first.get());
        const int open = ParallelStackView::maxOpenDepth;
        QVERIFY(view.isExpanded(rowAt(model, 0)));
        QVERIFY(view.isExpanded(rowAt(model, open - 1)));
        QVERIFY(!view.isExpanded(rowAt(model, open)));
        view.scrollTo(rowAt(model, open));
        QVERIFY(view.visualRect(rowAt(model, open)).isValid());
        view.viewport()->repaint();

        // Folding the whole chain, then opening it again from the menu.
        QAction *show = menuEntry(view, rowAt(model, 0), QStringLiteral("Show Children"));
        QVERIFY(show && !show->isEnabled());
        menuEntry(view, rowAt(model, 0), QStringLiteral("Hide Children"))->trigger();
        QVERIFY(!view.isExpanded(rowAt(model, 0)));
        QVERIFY(!view.isExpanded(rowAt(model, open - 1)));
        show = menuEntry(view, rowAt(model, 0), QStringLiteral("Show Children"));
        QVERIFY(show && show->isEnabled());
        show->trigger();
        QVERIFY(view.isExpanded(rowAt(model, open - 1)));
        QVERIFY(!view.isExpanded(rowAt(model, open)));

        // CSV: a line a frame, the depth first.
        const QByteArray csv = exported(view, ParallelStackView::CsvFormat);
        QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), chainDepth + 2);
        QCOMPARE(lines.at(1), QByteArray("\"0\",\"main\""));
        QCOMPARE(lines.at(chainDepth), QByteArray("\"199999\",\"recurse199999 (r.c:7)\""));

        // Plain text: the indent stops growing at its deepest level.
        const QString text = view.toString();
        const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), chainDepth + 1);
        const QString deepIndent(2 * ParallelStackView::maxIndentedDepth, QLatin1Char(' '));
        QCOMPARE(rows.at(10), QString(18, QLatin1Char(' ')) + QStringLiteral("recurse9"));
        QCOMPARE(rows.last(), deepIndent + QStringLiteral("recurse199999 (r.c:7)"));

        // XML: every frame nested in its caller, unformatted.
        const QByteArray xml = exported(view, ParallelStackView::XmlFormat);
        QVERIFY(xml.contains("<frame><position><function>recurse5</function></position><frame>"));
        QXmlStreamReader reader(xml);
        int depth = 0;
        int deepest = 0;
        QString innermost;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("frame"))
                deepest = qMax(deepest, ++depth);
            else if (reader.isEndElement() && reader.name() == QLatin1String("frame"))
                --depth;
            else if (reader.isStartElement() && reader.name() == QLatin1String("function"))
                innermost = reader.readElementText();
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(deepest, chainDepth);
        QCOMPARE(innermost, QStringLiteral("recurse199999"));

        // A new deep tree takes the old one's place, keeping what was open.
        view.collapse(rowAt(model, 10));
        const std::unique_ptr<PSVModelItem> second = recursion(QStringLiteral("recurse"), chainDepth + 1);
        view.setPsvData(second.get());
        QVERIFY(view.isExpanded(rowAt(model, 9)));
        QVERIFY(!view.isExpanded(rowAt(model, 10)));
        view.viewport()->repaint();
        view.setPsvData(nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

CORVETH_TEST_MAIN(TestDeepStackView)
#include "tst_deepstackview.moc"
