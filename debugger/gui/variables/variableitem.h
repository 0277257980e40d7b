#pragma once

// One row of a VariableModel, read on demand: which Variable it shows and
// which of its values is current, its texts for the two columns, the view
// settings that apply to it (the override language inherited from its
// ancestors), its comparison across processes, its tooltip and the
// debugger expression that denotes it. Made by VariableModel::item and
// never kept: it holds pointers into the model.
//
// The null item (no model, no variable) stands for the parent of the root;
// the root item has the model's root Variable and an invalid index.

#include <QModelIndex>
#include <QPixmap>
#include <QString>

class Value;
class Variable;
class VariableItemData;
class VariableModel;
class VariableViewSettings;

class VariableItem
{
public:
    // The bits of expression()'s mode.
    enum ExpressionMode {
        PlainExpression = 0,
        // The item's own cast, vector, view mode and override language.
        RequestForm = 1,
        // Every cast as ((type)(expression)).
        DoubleParenthesisedCasts = 2,
        NoViewModePrefix = 4
    };

    VariableItem() = default;
    VariableItem(const VariableModel *model, const QModelIndex &index);

    // Structure.
    VariableItem parent() const;
    VariableItem child(int row) const;
    bool hasChildren() const;
    int rowCount() const;
    VariableItem itemWithTag(int tag) const;
    bool isRoot() const { return m_variable && !m_index.isValid(); }
    bool isNull() const { return !m_variable; }
    QModelIndex index() const { return m_index; }
    Variable *variable() const { return m_variable; }

    // Values and texts.
    Value *currentValue() const;
    bool hasValue() const { return currentValue() != nullptr; }
    bool isLeaf() const;
    QString name() const;
    QString displayName() const;
    QString valueText() const;
    // Null when the value may not be edited.
    QString editableValueText() const;
    bool isValueEditable() const { return !editableValueText().isNull(); }
    // Null without a value.
    QString type() const;
    bool dynamicTypeDiffers() const;
    int language() const;
    QString languageName() const;
    bool changed() const;
    int tag() const;
    bool hasCompleteValue() const;
    bool isElisionMarker() const;
    bool lastChildIsElision() const;
    bool isDereferencedPointer() const;
    bool isUpcShared() const;
    bool isBusy() const;

    // View settings.
    QString overrideType() const;
    bool hasOverrideType() const { return !overrideType().isEmpty(); }
    int overrideLanguage() const;
    int viewMode() const;
    int vector() const;

    // Comparison.
    bool processesDiffer() const;
    QPixmap sparkline() const;
    // Null without comparison data.
    QString rangeText() const;
    bool summaryIsRange() const;
    const VariableItemData *itemData() const { return m_itemData; }

    // Plain text, one line per fact.
    QString toolTip() const;
    // The expression in a mode of ExpressionMode bits; with a counter, also
    // how many leading subscripts of the last Fortran subscript list are
    // fixed (0 unless that list starts with a full range).
    QString expression(int mode, int *fixedSubscripts = nullptr) const;

    // The Fortran rewrite of an expression built with C brackets:
    // a[1][2]%b[3] -> a(2,1)%b(3), and a section's list followed by a
    // second list merged into one: a(:,3)(2) -> a(2,3).
    static QString fortranSubscripts(const QString &expression);

private:
    QString fortranSubscriptsForName() const;
    // Looked up on first use: most reads need no settings.
    const VariableViewSettings *settings() const;

    const VariableModel *m_model = nullptr;
    QModelIndex m_index;
    Variable *m_variable = nullptr;
    const VariableItemData *m_itemData = nullptr;
    mutable const VariableViewSettings *m_settings = nullptr;
    mutable bool m_settingsLookedUp = false;
};
