#pragma once

// What the variable views' tests share: a configuration of their own, an
// offline log that keeps the logbook events it is offered, and prompts that
// answer the UI objects' dialogs in the user's place.

#include "config/kyrconfig.h"
#include "debugger/gui/variables/variableuiprompts.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"

#include <QDialog>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The process-wide configuration for one test, in a folder of its own.
class TestConfig
{
public:
    TestConfig()
        : m_config(std::make_unique<KyrConfig>(m_dir.filePath(QStringLiteral("system.config")),
                                               m_dir.filePath(QStringLiteral("user.config"))))
    {
    }
    KyrConfig *operator->() const { return m_config.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KyrConfig> m_config;
};

// Keeps the data and message events offered to the offline logs while it
// lives.
class EventLog : public OfflineLog
{
public:
    EventLog() { OfflineSupport::instance()->registerLog(this); }
    ~EventLog() override { OfflineSupport::instance()->removeLog(this); }

    void log(const LogbookEvent *event) override
    {
        if (const auto *data = dynamic_cast<const LogData *>(event))
            dataEvents.append({data->kind(), data->value()});
        if (const auto *message = dynamic_cast<const LogMessage *>(event))
            messages.append(message->text());
    }
    QString contentsText() const override { return QString(); }

    QList<QPair<int, QVariant>> dataEvents;
    QStringList messages;
};

// Answers in the user's place and records what was asked.
class AnsweringPrompts : public VariableUiPrompts
{
public:
    AnsweringPrompts() { install(this); }
    ~AnsweringPrompts() override { install(nullptr); }

    EditValueResult editValue(QWidget *, KyrVariableUi *, const QString &expression, const QString &value) override
    {
        asked << QStringLiteral("edit value %1 = %2").arg(expression, value);
        return editValueAnswer;
    }
    EditTypeResult editType(QWidget *, KyrVariableUi *, const EditTypeRequest &request) override
    {
        typeRequest = request;
        asked << QStringLiteral("edit type %1").arg(request.variableText);
        if (duringDialog)
            duringDialog();
        return editTypeAnswer;
    }
    bool viewAsVector(QWidget *, int *count) override
    {
        asked << QStringLiteral("vector %1").arg(*count);
        if (duringDialog)
            duringDialog();
        *count = vectorAnswer;
        return vectorAnswer >= 0;
    }
    void warning(QWidget *, const QString &title, const QString &text) override
    {
        warnings << title + QLatin1Char('|') + text;
    }
    void critical(QWidget *, const QString &title, const QString &text) override
    {
        criticals << title + QLatin1Char('|') + text;
    }
    QString openFileName(QWidget *, const QString &caption, const QString &filter) override
    {
        asked << caption + QLatin1Char('|') + filter;
        return fileAnswer;
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &filter) override
    {
        asked << caption + QLatin1Char('|') + filter;
        return fileAnswer;
    }
    int exec(QDialog *dialog) override
    {
        asked << dialog->windowTitle();
        if (answerDialog)
            answerDialog(dialog);
        return dialog->result();
    }

    QStringList asked;
    QStringList warnings;
    QStringList criticals;
    EditValueResult editValueAnswer;
    EditTypeResult editTypeAnswer;
    EditTypeRequest typeRequest;
    int vectorAnswer = -1;
    QString fileAnswer;
    std::function<void()> duringDialog;
    std::function<void(QDialog *)> answerDialog;
};
