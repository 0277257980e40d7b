// The size memo of the stack views' delegates: a cell measures as the
// styled delegate measures it, whatever decides its size (text, font,
// decoration, wrapping within its width), and the same cell asked again
// is answered from the memo.

#include "libs/util-gui/itemsizememo.h"
#include "testmain.h"

#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// The options a view gives a cell it measures.
struct View : QTreeView
{
    QStyleOptionViewItem options() const { return viewOptions(); }
};

} // namespace

class TestItemSizeMemo : public QObject
{
    Q_OBJECT

private slots:
    void cellsMeasureAsTheStyledDelegateMeasuresThem()
    {
        QStandardItemModel model;
        const QString text = QStringLiteral("app::stage_3::branch_7 (branch_7.cpp:137)");
        QFont bold;
        bold.setBold(true);
        QFont larger;
        larger.setPointSize(larger.pointSize() + 6);
        QPixmap small(16, 16);
        small.fill(Qt::red);
        QPixmap large(32, 24);
        large.fill(Qt::blue);
        const auto row = [&model](const QString &shown, const QVariant &font, const QVariant &decoration,
                                  const QVariant &alignment) {
            auto *item = new QStandardItem(shown);
            if (font.isValid())
                item->setData(font, Qt::FontRole);
            if (decoration.isValid())
                item->setData(decoration, Qt::DecorationRole);
            if (alignment.isValid())
                item->setData(alignment, Qt::TextAlignmentRole);
            model.appendRow(item);
        };
        // The same text in each way its size can differ, twice over.
        for (int twice = 0; twice < 2; ++twice) {
            row(text, {}, {}, {});
            row(text + QStringLiteral("x"), {}, {}, {});
            row(QString(), {}, {}, {});
            row(text, bold, {}, {});
            row(text, larger, {}, {});
            row(text, {}, small, {});
            row(text, {}, large, {});
            row(text, {}, {}, int(Qt::AlignRight | Qt::AlignVCenter));
            row(text + QStringLiteral("\nsecond line"), {}, {}, {});
        }
        View view;
        view.setModel(&model);
        QStyledItemDelegate plain;
        SizeMemoDelegate memoised;
        for (bool wrap : {false, true}) {
            QStyleOptionViewItem option = view.options();
            option.widget = &view;
            if (wrap) {
                option.features |= QStyleOptionViewItem::WrapText;
                option.rect = QRect(0, 0, 120, 20);
            }
            for (int i = 0; i < model.rowCount(); ++i) {
                const QModelIndex index = model.index(i, 0);
                QCOMPARE(memoised.sizeHint(option, index), plain.sizeHint(option, index));
            }
            // Narrower cells wrap the text over more lines.
            if (wrap) {
                option.rect.setWidth(60);
                QCOMPARE(memoised.sizeHint(option, model.index(0, 0)), plain.sizeHint(option, model.index(0, 0)));
            }
        }
        // One size for each distinct cell (the nine of each half, unwrapped
        // and wrapped at 120 pixels, and one at 60): the second half of the
        // rows came from the memo.
        QCOMPARE(memoised.sizes().size(), 9 + 9 + 1);
    }
};

CORVETH_TEST_MAIN(TestItemSizeMemo)
#include "tst_itemsizememo.moc"
