#pragma once

// The top of the array viewer window: the array expression, the number of
// distributed dimensions, the staggered-array switch and one row per
// dimension (DimensionWidget) in a list the user reorders by dragging. The
// dimension logic lives in the editor's checker
// (ArrayExpressionEditorActor); the editor lays out rows, keeps the tab
// order, forwards signals and answers simple queries.

#include "gui/feedback.h"
#include "protocol/replies/arrayexpression.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ArrayExpressionEditorActor;
class DimensionWidget;
class MdaDimensionListWidget;
class QCheckBox;
class QLabel;
class QSpinBox;
class VariableComboBox;

class ArrayExpressionEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ArrayExpressionEditor(QWidget *parent = nullptr);
    ~ArrayExpressionEditor() override;

    QString expression() const;
    void setExpression(const QString &text);
    int distributedDimensionCount() const;
    void setDistributedDimensionCount(int count);

    // The dimension of a list row; null for a row without a row widget.
    DimensionWidget *dimensionWidget(int row) const;
    // The dimensions of all rows, in row order.
    QList<DimensionWidget *> dimensionWidgets() const;
    ArrayExpressionEditorActor *actor() const { return m_actor; }

    // A copy of the checker's freshly rebuilt request.
    ArrayExpression arrayExpression() const;
    // Has the checker restore the request, then emits anythingChanged().
    void setArrayExpression(const ArrayExpression &value);
    void focusExpression();

    // Where the checker's status messages go; none unless attached.
    Feedback *feedback() const { return m_feedback; }
    void setFeedback(Feedback *feedback);

    void showDimensionList();
    void showHelpText();

    // The form's widgets.
    VariableComboBox *expressionBox() const { return m_arrayPointer; }
    QSpinBox *distributedSpinBox() const { return m_daDimsSpinBox; }
    QCheckBox *staggeredArrayCheckBox() const { return m_useStaggeredArray; }
    MdaDimensionListWidget *listWidget() const { return m_listWidget; }
    QLabel *helpLabel() const { return m_helpLabel; }

    // How often the tab chain through the rows was rebuilt.
    int tabOrderUpdateCount() const { return m_tabOrderUpdates; }

    static QString distributedArraysHelpPage();
    static QString staggeredArrayHelpText();

signals:
    void anythingChanged();
    void expressionChanged(const QString &text);
    void distributedDimensionCountChanged(int count);
    void dimensionExampleAvailable(const QString &format, const QString &example);
    void busyChanged(bool busy);
    void launchAssistant(const QString &page);

public slots:
    void numProcsChanged(int num);
    void useStaggeredArray(bool use);

private slots:
    void updateTabOrderDelayed();
    void updateTabOrder();
    void addDimensionWidget(DimensionWidget *dimensionWidget, bool columnMajor);
    void clearDimensionWidgets();
    void doLaunchAssistant(const QString &link);
    void disableUseStaggeredArray();

private:
    Q_DISABLE_COPY(ArrayExpressionEditor)
    friend class ArrayExpressionEditorActor;

    void buildForm();
    void sizeForOneRow();

    QLabel *m_expressionLabel = nullptr;
    VariableComboBox *m_arrayPointer = nullptr;
    QLabel *m_daDimsLabel = nullptr;
    QSpinBox *m_daDimsSpinBox = nullptr;
    QLabel *m_daHelpLabel = nullptr;
    QLabel *m_helpLabel = nullptr;
    QCheckBox *m_useStaggeredArray = nullptr;
    QLabel *m_staggeredArrayHelpLabel = nullptr;
    MdaDimensionListWidget *m_listWidget = nullptr;
    ArrayExpressionEditorActor *m_actor = nullptr;
    QPointer<Feedback> m_feedback;
    bool m_tabOrderUpdatePending = false;
    int m_tabOrderUpdates = 0;
};
