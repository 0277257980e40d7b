#pragma once

// The item model behind every tree of variables and expressions (Locals,
// Current Line, Registers, Evaluate): two columns, name and value, over a
// tree of Variable nodes whose root is held here. Children are fetched
// lazily through the view's VariableActor; the settings the user gave an
// item (override type and language, view mode, vector) are kept under the
// item's name path ("s/x") and survive refreshes; comparison data and
// sparklines are kept per row. Rows are read through VariableItem.
//
// A refresh runs idle -> refreshing (refresh) -> finishing (endModelRefresh)
// -> idle (once no fetch is outstanding), telling the views at each step;
// one second after it ends the sparklines of the top-level rows are asked
// for.

#include "debugger/gui/variables/variableviewsettings.h"
#include "protocol/replies/variable.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

#include <functional>

class QDomNode;
class QXmlStreamWriter;
class VariableActor;
class VariableItem;
class VariablesResponse;

class VariableModel : public QAbstractItemModel
{
    Q_OBJECT
    friend class VariableItem;

public:
    // Role UserRole + 1: bold (the value changed) and italic (the processes
    // differ).
    struct FontWeightAndStyle
    {
        bool bold = false;
        bool italic = false;
    };

    explicit VariableModel(QObject *parent = nullptr);
    ~VariableModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    void fetchMore(const QModelIndex &parent) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Configuration by the view that assembles the model.
    void setActor(VariableActor *actor) { m_actor = actor; }
    VariableActor *actor() const { return m_actor; }
    void setDefaultLanguage(int language) { m_defaultLanguage = language; }
    int defaultLanguage() const { return m_defaultLanguage; }
    void setEvaluateMode(bool on) { m_evaluateMode = on; }
    bool evaluateMode() const { return m_evaluateMode; }
    void setTaggedKeys(bool on) { m_taggedKeys = on; }
    void setQuoteHashNames(bool on) { m_quoteHashNames = on; }
    bool quoteHashNames() const { return m_quoteHashNames; }
    // A change resets the model.
    void setSortMembersAlphabetically(bool on);
    void setExpressionPrefix(const QString &prefix) { m_expressionPrefix = prefix; }
    QString expressionPrefix() const { return m_expressionPrefix; }

    // Tree edits.
    void appendExpression(const QString &expression, const QModelIndex &parent = QModelIndex());
    // Row -1 appends.
    void insertExpression(int row, const QString &expression, const QModelIndex &parent = QModelIndex());
    void removeRow(int row, const QModelIndex &parent = QModelIndex());
    void replaceExpression(const QModelIndex &index, const QString &expression);
    void markValueEdited(const QModelIndex &index);
    void setValueType(const QModelIndex &index, const QString &type);
    // Each stores the setting under the row's key (dropping a record left
    // at defaults) and fetches the row again.
    void setOverrideType(const QModelIndex &index, const QString &type);
    void setOverrideLanguage(const QModelIndex &index, int language);
    void setOverrideTypeAndLanguage(const QModelIndex &index, const QString &type, int language);
    void setVector(const QModelIndex &index, int length);
    void setViewMode(const QModelIndex &index, int mode);

    // Answers, from the actor's actions.
    // The reply's variables become the row's children.
    void setChildren(VariablesResponse *response, const QModelIndex &index);
    // Each variable of the reply gives its values to the row of its tag.
    void updateByTag(VariablesResponse *response, const QModelIndex &index);
    // The row takes the fetched variable's values and children.
    void updateItem(const QModelIndex &index, Variable *variable);
    // Comparison counts and summaries for the rows of the reply's tags.
    void receiveStatistics(VariablesResponse *response);

    // Queries.
    VariableItem item(const QModelIndex &index) const;
    QString settingsKey(const QModelIndex &index) const;
    QModelIndex findByTag(int tag, const QModelIndex &start = QModelIndex()) const;
    QModelIndex findByPath(const QString &path, const QModelIndex &parent = QModelIndex()) const;
    bool isBelowTopLevel(const QModelIndex &index) const;
    // The settings record under a key, or null.
    const VariableViewSettings *settingsAt(const QString &key) const;
    bool isRefreshing() const { return m_refreshing; }
    // The picture of rows without comparison data, made once.
    const QPixmap &emptySparkline() const;
    int outstandingFetches() const { return m_outstandingFetches; }

    // Evaluation files: one "item" element per top-level row.
    bool loadItems(const QDomNode &node);
    void saveItems(QXmlStreamWriter *writer) const;

    // Logbook support.
    QVariantMap snapshot() const;
    QVariantList logEntry(const QString &path) const;
    void dump(const QModelIndex &index = QModelIndex(), int depth = 0) const;

public slots:
    void clear();
    void clearNonPersistentData();
    void clearNonPersistentDataExceptRoot();
    void clearTopLevelValues();
    void refresh();
    void refreshBusy();
    void endModelRefresh();
    void endFetchMore(const QModelIndex &parent = QModelIndex());
    void requestSparklines();
    void requestType(const QModelIndex &index);
    void maybeReallyEndModelRefresh();

signals:
    void nameEdited(const QModelIndex &edited);
    void valueEdited(const QModelIndex &edited);
    void modelAboutToBeRefreshed();
    void modelAboutToFinishRefresh();
    void modelRefreshed();
    void statisticsResponseReceived();

private:
    // Where a row's Variable sits: its parent and its position among the
    // parent's children when the index was made (checked before use).
    struct ParentEntry
    {
        Variable *parent = nullptr;
        int position = -1;
    };

    Variable *variableOf(const QModelIndex &index) const;
    QVector<int> rowPath(const QModelIndex &index) const;
    QModelIndex indexAtRowPath(const QVector<int> &rows) const;
    static VariablesResponse *childrenOf(const Variable *variable);
    static int childCount(const Variable *variable);
    VariablesResponse *ensureChildren(Variable *variable);
    int positionOfRow(Variable *parent, int row) const;
    int rowOfPosition(Variable *parent, int position) const;
    int positionOf(Variable *parent, const Variable *child, int hint) const;
    const QVector<int> &childOrder(Variable *parent) const;
    void dropOrder(Variable *parent);
    void forgetDescendants(Variable *variable);
    void resetMaps();
    VariableItemData &itemDataFor(Variable *variable);
    VariableViewSettings &settingsFor(const QModelIndex &index);
    void storeSettings(const QModelIndex &index, const std::function<void(VariableViewSettings &)> &change);
    void pruneSettings(const QString &key);
    void restoreSettings(const QModelIndex &index, int mode);
    static void clearContent(Variable *variable);
    void addExpressionRow(VariablesResponse *children, int position, const QString &expression,
                          const QString &type, int language);
    QString markers(const VariableItem &item) const;

    VariableActor *m_actor = nullptr;
    Variable m_root;
    mutable QHash<const Variable *, ParentEntry> m_parents;
    QMap<QString, VariableViewSettings> m_settings;
    QHash<const Variable *, VariableItemData> m_itemData;
    mutable QHash<const Variable *, QVector<int>> m_order;
    int m_defaultLanguage = 0;
    QString m_expressionPrefix;
    QTimer m_sparklineTimer;
    mutable QPixmap m_emptySparkline;
    int m_tagCounter = 1;
    int m_outstandingFetches = 0;
    bool m_evaluateMode = false;
    bool m_sortMembersAlphabetically = false;
    bool m_refreshing = false;
    bool m_quoteHashNames = false;
    bool m_taggedKeys = false;
};

Q_DECLARE_METATYPE(VariableModel::FontWeightAndStyle)
