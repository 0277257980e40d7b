#pragma once

// The window with what the memory debugger knows about one heap pointer of
// one process: the block it points into, its size and memory kind, and the
// stacks at which the block was allocated and freed. Made for one pointer,
// filled when the process answers.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class PointerDetailsResponse;

class PointerDetailsDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(PointerDetailsDialog)

public:
    explicit PointerDetailsDialog(QWidget *parent = nullptr);
    ~PointerDetailsDialog() override;

    // Asks the process of `rank` (-6: the current process) for the details
    // of the pointer expression; nothing when there is no such process.
    void requestPointerDetails(const QString &pointer, int rank);
    // Shows an answer.
    void showDetails(const PointerDetailsResponse &details);

    QString pointer() const { return m_pointer; }
    int rank() const { return m_rank; }

signals:
    void launchAssistant(const QString &page);
    void sendExpressionToCPC(const QString &expression);
    void sendExpressionToCTC(const QString &expression);

private:
    QLabel *m_summary = nullptr;
    QPlainTextEdit *m_stacks = nullptr;
    QString m_pointer;
    int m_rank = -6;
};
