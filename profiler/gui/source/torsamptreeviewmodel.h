#pragma once

// The item model through which a Torsamp tree view shows one Torsamp tree:
// columns Function, the glyph (a TorsampGlyphData, the table's colour as
// decoration), Position, Source (in the code viewer's font), Samples and
// Library. The tree is not owned; the model follows the "editor" settings
// for the font and the table's colour.

#include "common/position.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QFont>

class QFontMetrics;
class TorsampModelItem;
class TorsampModelRootItem;

class TorsampTreeViewModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampTreeViewModel)

public:
    enum Column { FunctionColumn = 0, GlyphColumn, PositionColumn, SourceColumn, SamplesColumn, LibraryColumn,
                  ColumnCount };

    explicit TorsampTreeViewModel(QObject *parent);
    ~TorsampTreeViewModel() override;

    // Shows another tree (null shows nothing); resets the model.
    void setRoot(TorsampModelRootItem *root);
    TorsampModelRootItem *root() const { return m_root; }
    QColor colour() const { return m_colour; }
    QFont sourceFont() const { return m_font; }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static TorsampModelItem *itemOf(const QModelIndex &index);
    // The first index of the subtree below `start` (the whole tree for an
    // invalid one) whose item is in the same file and function; lines are
    // not compared, so a function row is found before its positions.
    QModelIndex findPosition(const Position &position, const QModelIndex &start = QModelIndex()) const;
    // The width of a column's sample text, to size the views' columns.
    static int sampleTextWidth(int column, const QFontMetrics &metrics);

    // The texts of the Position and Source columns.
    static QString positionText(const TorsampModelItem *item);
    static QString sourceText(const TorsampModelItem *item);
    // A column's English header text, whatever the translation.
    static QString untranslatedHeader(int column);

public slots:
    void configChanged(const QString &section);

private:
    TorsampModelItem *itemOrRoot(const QModelIndex &parent) const;

    QFont m_font;
    QColor m_colour;
    TorsampModelRootItem *m_root = nullptr;
};
