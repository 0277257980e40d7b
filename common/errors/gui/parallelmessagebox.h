#pragma once

// One message box for one message, however many processes report it and
// however often. Further reports of the same message reuse the box: the
// processes that reported it are merged into one rank set shown before the
// message ("Processes 0-3,7: ..."), and reports without processes are
// counted instead ("(Message repeated 5 times.)").
//
// The box also offers an optional Help button and an optional extra action
// button, message text that can be selected and whose links ask for help
// pages (launchAssistant) instead of being opened, details that can be
// resized, an automatic OK answer in unattended runs, and a logbook
// message event each time it closes.
//
// A rich-text message keeps only the markup that messages use (see
// messagemarkup.h); everything else in it is shown literally.
// GUI thread only.

#include "common/processset.h"

#include <QMessageBox>
#include <QString>

class QTextEdit;

class ParallelMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit ParallelMessageBox(QWidget *parent = nullptr, const QString &name = QString());
    ~ParallelMessageBox() override;

    // The owner's key, reported by deleting(); null: none.
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }

    // Replaces the detailed text; the details area can then be resized.
    void setDetails(const QString &details);
    // Only Cancel remains of the standard buttons; the new button (apply
    // role) emits extraButtonClicked with its text.
    void addExtraButton(const QString &text);
    // A non-empty link adds a Help button (once); an empty one removes it.
    void setHelpLink(const QString &link);
    QString helpLink() const { return m_helpLink; }
    QAbstractButton *helpButton() const { return m_helpButton; }

    ProcessSet processes() const { return m_processes; }
    int repeatCount() const { return m_repeatCount; }
    // The message as given to setMessage.
    QString message() const { return m_message; }

signals:
    void closed();
    // From the destructor, when a key is set.
    void deleting(QString key);
    void extraButtonClicked(QString text);
    void launchAssistant(QString helpLink);

public slots:
    // A new message: no processes, no repeats, only the OK button. The
    // help link, details and extra button stay as they are.
    void setMessage(QString message, QMessageBox::Icon icon);
    void addProcessSet(ProcessRankSet ranks);
    // Empties the box for reuse: no processes, repeats, text, details,
    // extra or Help button; only OK; nobody receives extraButtonClicked.
    void clear();
    void setVisible(bool visible) override;
    void hide();
    void showCancelButton();
    void ref(int count);
    void ref();
    // Ends the box with the OK result.
    void nonInteractiveAnswer();
    // Resizable only while the details are shown.
    void updateSizeConstraints(bool detailsVisible);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void extraButtonClicked();
    void helpButtonClicked();
    void handleLinkActivation(QString link);

private:
    void updateText();
    // The message as the box shows it.
    QString shownMessage() const;
    // The details editor, if the box has details.
    QTextEdit *detailsEditor() const;

    QString m_key;
    ProcessSet m_processes;
    QString m_message;
    bool m_richText = false;
    qint32 m_repeatCount = 0;
    QString m_helpLink;
    QAbstractButton *m_helpButton = nullptr;
};
