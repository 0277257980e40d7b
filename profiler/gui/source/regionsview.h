#pragma once

// The regions list of the "Regions" dock: the user-defined regions of the
// explored profile. Its plain form is an empty list until the regions
// categorisation feeds it.

#include <QTreeView>

class OrqNomenclature;

class RegionsView : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsView)

public:
    explicit RegionsView(OrqNomenclature *nomenclature, QWidget *parent = nullptr);
    ~RegionsView() override;

public slots:
    void setRelativeSampleCursor(int sampleIndex);

signals:
    void requestResetRegionColours();

private:
    OrqNomenclature *m_nomenclature = nullptr;
};
