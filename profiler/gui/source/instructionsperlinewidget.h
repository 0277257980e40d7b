#pragma once

// One section of the line information panel: the model's title in bold,
// its table of percentages with a coloured bar per row (a table exactly as
// large as its contents, never scrolling), and below it the footnotes or
// the reason why the table is empty.

#include <QList>
#include <QWidget>

class InstructionsPerLineDataModel;
class QLabel;
class QTableView;

class InstructionsPerLineWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(InstructionsPerLineWidget)

public:
    InstructionsPerLineWidget(InstructionsPerLineDataModel *model, QWidget *parent);
    ~InstructionsPerLineWidget() override;

    // The size hints of every column but the last; empty without a model or
    // with fewer than two columns.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int> &widths);

    QLabel *titleLabel() const { return m_title; }
    QTableView *table() const { return m_table; }
    QLabel *helpLabel() const { return m_help; }

public slots:
    void updateHelpText();
    void updateTitleText();

private:
    InstructionsPerLineDataModel *m_model = nullptr;
    QLabel *m_title = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_help = nullptr;
};
