#pragma once

// One dimension of the array expression editor together with its row in
// the dimension list: a group box "Range of $name" with From and To
// editors (spin boxes, or line edits for the bound expressions of a
// staggered array) and the Rows/Columns choice. The dimension values and
// the row's editors are kept in step; the checker owns the object, the
// list owns the row's widgets once the row is built.

#include "debugger/gui/arrays/dimension.h"

#include <QObject>
#include <QPointer>

class DraggableGroupBox;
class DraggableWidget;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QWidget;

class DimensionWidget : public QObject, public Dimension
{
    Q_OBJECT

public:
    static constexpr int ToMinimum = -999999999;
    static constexpr int ToMaximum = 999999999;
    enum Mode { NumericBounds = 0, ExpressionBounds = 1 };

    DimensionWidget(QObject *parent, const QString &name, bool distributed, qint64 from, qint64 to);
    ~DimensionWidget() override;

    // Builds the row's widgets and inserts the row at `row` of the list.
    void addToList(QListWidget *list, int row);

    // These keep the row's editors in step with the dimension.
    void setRange(qint64 from, qint64 to);
    void setDisplay(int display);
    void setDistributed(bool distributed);

    // The display while the row is shown; -1 when hidden or not built.
    int shownDisplay() const;
    bool isShown() const;
    bool hasRow() const;
    void hideRow();
    void showRow();
    // previous -> From -> To -> Display; returns the Display combo box.
    QWidget *chainTabOrder(QWidget *previous);
    // Line edits for the bounds, or spin boxes again (clearing the
    // expressions). Neither emits changed().
    void useExpressions();
    void useSpinBoxes();
    int mode() const { return m_mode; }
    // The list is about to delete the row: its widgets are forgotten and
    // the row is never built again.
    void releaseRow();

    // The spin box value shown for a 64-bit bound.
    static int clampToSpinBox(qint64 value);

    // The row's widgets; null until the row is built (and after the list
    // deleted them).
    DraggableWidget *rowWidget() const { return m_rowWidget; }
    QListWidgetItem *listItem() const;
    DraggableGroupBox *groupBox() const { return m_groupBox; }
    QSpinBox *fromSpinBox() const { return m_fromSpinBox; }
    QSpinBox *toSpinBox() const { return m_toSpinBox; }
    QLineEdit *fromLineEdit() const { return m_fromLineEdit; }
    QLineEdit *toLineEdit() const { return m_toLineEdit; }
    QComboBox *displayComboBox() const { return m_displayComboBox; }

signals:
    // The range or the display changed.
    void changed();

public slots:
    void setEnabled(bool enabled);

private slots:
    void minSpinBoxChanged(int newValue);
    void maxSpinBoxChanged(int newValue);
    void minExprEditChanged(const QString &newValue);
    void maxExprEditChanged(const QString &newValue);
    void displayComboBoxChanged(int newValue);

protected:
    // Moves From down to To when the To spin box loses the focus below it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(DimensionWidget)

    void buildEditors(QWidget *box);
    void connectSpinBoxes();
    void disconnectSpinBoxes();
    void setSpinBoxesInvalid(bool invalid);

    QPointer<DraggableWidget> m_rowWidget;
    QListWidget *m_list = nullptr;
    QListWidgetItem *m_listItem = nullptr;
    DraggableGroupBox *m_groupBox = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_fromLabel = nullptr;
    QSpinBox *m_fromSpinBox = nullptr;
    QLineEdit *m_fromLineEdit = nullptr;
    QLabel *m_toLabel = nullptr;
    QSpinBox *m_toSpinBox = nullptr;
    QLineEdit *m_toLineEdit = nullptr;
    QLabel *m_displayLabel = nullptr;
    QComboBox *m_displayComboBox = nullptr;
    int m_toMinimum = ToMinimum;
    int m_toMaximum = ToMaximum;
    int m_mode = NumericBounds;
};
