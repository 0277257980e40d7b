#pragma once

// The program output view inside the input/output dock: what the debugged
// program writes, and (in its input panel) what the user types for it.
// Channel 0 is the program's input, 1 its standard output, 2 its standard
// error.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

// The panel under the output in which the user types input for the program.
class TargetInputView : public QWidget
{
    Q_OBJECT

public:
    explicit TargetInputView(QWidget *parent);

    QLineEdit *lineEdit() const { return mLine; }

signals:
    void inputReceived(const QString &text);

private slots:
    void send();

private:
    QLineEdit *mLine = nullptr;
};

class KyrOutputView : public QWidget
{
    Q_OBJECT

public:
    explicit KyrOutputView(QWidget *parent);
    ~KyrOutputView() override;

    TargetInputView *stdinPanel() const { return mStdin; }
    QString text() const;
    bool isModified() const { return mModified; }

signals:
    void modifiedChanged(bool modified);

public slots:
    void clear();
    void append(const QString &text, int channel);

private:
    void setModified(bool modified);

    QPlainTextEdit *mOutput = nullptr;
    TargetInputView *mStdin = nullptr;
    bool mModified = false;
};
