#pragma once

// The item model of the regions table: one row per region of a regions
// model, with five columns: the enabled check box, the region's time glyph,
// its label, its share of the selected time in percent and its colour. Every
// cell's tool tip is the region glyph's. The model changes the regions
// model's flags and colours and emits nothing itself: the changes come back
// through the regions model's signals.

#include <QAbstractItemModel>

class OrqNomenclature;
class RegionsModelItem;
class RegionsModelRootItem;

class RegionsViewItemModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsViewItemModel)

public:
    enum Column { EnabledColumn = 0, ActivityColumn = 1, LabelColumn = 2, TimeColumn = 3, LegendColumn = 4 };

    explicit RegionsViewItemModel(OrqNomenclature *nomenclature, QObject *parent = nullptr);
    ~RegionsViewItemModel() override;

    void setRegions(RegionsModelRootItem *root);
    RegionsModelRootItem *regions() const { return m_regions; }
    // The item of an index of this model; null for an invalid one.
    static RegionsModelItem *itemOf(const QModelIndex &index);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Check state in column 0 toggles the region (whatever the value);
    // display in column 4 sets its colour.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    RegionsModelItem *parentItem(const QModelIndex &parent) const;

    RegionsModelRootItem *m_regions = nullptr;
    OrqNomenclature *m_nomenclature = nullptr;
};
