#pragma once

// Paints a line's cell of the version-control annotation column and gives
// its tool tip: the age of the revision that last changed the line ("3
// days ago", "Not committed") on a colour from transparent blue (the
// file's oldest revision) through green to red (its newest), and the
// revision's commit message once it is known. Ages are measured against
// the time the delegate was made.

#include "gui/vcs/itemmodel.h"
#include "editor/multiindexabstractitemdelegate.h"

#include <QDateTime>
#include <QPointer>

namespace version_control {

class ItemModel;

class AnnotationDelegate : public Scrivel::MultiIndexAbstractItemDelegate
{
public:
    explicit AnnotationDelegate(QObject *parent = nullptr);
    ~AnnotationDelegate() override;

    void setModel(ItemModel *model) { mModel = model; }
    ItemModel *model() const { return mModel.data(); }
    QDateTime now() const { return mNow; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                      const QList<QModelIndex> &indexes) const override;
    QString indexesToolTipText(const QList<QModelIndex> &indexes) const override;
    QString indexToolTipText(const QModelIndex &index) const override;

    static int maximumTextLength() { return 13; }
    // The share of the file's age span that lies before the line's date,
    // to the fourth power, within 0 and 1; 1 when the span is empty.
    static float ageFraction(qint64 oldest, qint64 newest, qint64 line);
    // The fill of a line of that fraction.
    static QColor ageColour(float fraction);
    // "%1 %2 ago" in years, months, days or hours, or "<1 hour ago".
    static QString ageText(const QDateTime &date, const QDateTime &now);

private:
    // The one index of several that a cell shows: the newest dated line,
    // or an uncommitted one.
    QModelIndex chosenIndex(const QList<QModelIndex> &indexes) const;

    QPointer<ItemModel> mModel;
    QDateTime mNow = QDateTime::currentDateTimeUtc();
};

} // namespace version_control
