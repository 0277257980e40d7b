#include "libs/util-gui/filedialogcolumns.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

namespace {

// Keeps the columns after the first as wide as the texts of the rows the
// view lists; owned by the view.
class ColumnsFollowTheirTexts : public QObject
{
public:
    explicit ColumnsFollowTheirTexts(QTreeView *view) : QObject(view), m_view(view)
    {
        m_fit.setSingleShot(true);
        m_fit.setInterval(0);
        connect(&m_fit, &QTimer::timeout, this, &ColumnsFollowTheirTexts::fit);
        view->installEventFilter(this);
        watchModel();
    }

    // Once the event loop has the view's rows laid out.
    void schedule()
    {
        watchModel();
        m_fit.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::FontChange))
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // The view may be given another model (a proxy) after it was set up.
    void watchModel()
    {
        QAbstractItemModel *model = m_view->model();
        if (model == m_model)
            return;
        if (m_model)
            m_model->disconnect(this);
        m_model = model;
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnsFollowTheirTexts::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnsFollowTheirTexts::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnsFollowTheirTexts::schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnsFollowTheirTexts::schedule);
    }

    void fit()
    {
        watchModel();
        QHeaderView *header = m_view->header();
        const QAbstractItemView *view = m_view;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int texts = view->sizeHintForColumn(column);
            if (texts > header->sectionSize(column))
                header->resizeSection(column, texts);
        }
    }

    QTreeView *m_view = nullptr;
    QPointer<QAbstractItemModel> m_model;
    QTimer m_fit;
};

// The width of a cell of the view that shows `text`.
int cellWidth(const QTreeView *view, const QString &text)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.textElideMode = Qt::ElideNone;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

// The view's follower, made on first use.
ColumnsFollowTheirTexts *followerOf(QTreeView *view)
{
    for (QObject *child : view->children()) {
        if (auto *follow = dynamic_cast<ColumnsFollowTheirTexts *>(child))
            return follow;
    }
    return new ColumnsFollowTheirTexts(view);
}

void fitColumns(QTreeView *view, const QStringList &samples, bool keepWider)
{
    QHeaderView *header = view->header();
    for (int column = 0; column < samples.size() && column < header->count(); ++column) {
        const int width = column == 0 ? view->fontMetrics().horizontalAdvance(samples.at(0))
                                      : cellWidth(view, samples.at(column));
        if (!keepWider || width > header->sectionSize(column))
            header->resizeSection(column, width);
    }
    followerOf(view)->schedule();
}

} // namespace

namespace FileDialogColumns {

QStringList detailSamples()
{
    return {QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwww"), QStringLiteral("128.88 GB"), QStringLiteral("mp3Folder"),
            QStringLiteral("10/29/81 02:02PM")};
}

void fit(QTreeView *view, const QStringList &samples)
{
    if (view)
        fitColumns(view, samples, false);
}

void refit(QTreeView *view)
{
    if (view)
        followerOf(view)->schedule();
}

// The dialog has put back the widths the user left its columns at; those
// stay where they are wider.
void fitDialog(QFileDialog *dialog)
{
    auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    if (!view)
        return;
    fitColumns(view, detailSamples(), true);
    QObject::connect(dialog, &QFileDialog::directoryEntered, followerOf(view), &ColumnsFollowTheirTexts::schedule);
}

} // namespace FileDialogColumns
