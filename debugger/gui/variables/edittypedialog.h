#pragma once

// Gives a variable another type (a cast the backend applies when it
// evaluates the item) and, for a top-level item, another source language.
// The type the backend reports is asked for while the dialog is open; an
// answer that comes after the dialog has gone is dropped, because the
// dialog is the actor of that request.
//
// In declaration style (Fortran) the type is shown and edited as a
// declaration holding the variable's name: "real x(10)" for the type
// "real (10)" of x.

#include "config/fixedheightdialog.h"
#include "gui/actorbase.h"

#include <QString>

#include <memory>

namespace Ui {
class EditTypeDialog;
}

class VProcess;

class EditTypeDialog : public FixedHeightDialog, public ActorBase
{
    Q_OBJECT

public:
    explicit EditTypeDialog(QWidget *parent = nullptr, const QString &name = QString());
    ~EditTypeDialog() override;

    void setVariableText(const QString &text);
    void setLanguageEnabled(bool enabled);
    virtual void setDeclarationStyle(bool on);
    bool declarationStyle() const { return m_declarationStyle; }
    void setNewType(const QString &type);
    void setOriginalType(const QString &type);
    void setLanguage(int language);
    // Empty when the field shows the original type again (no override).
    QString newType() const;
    int language() const;

    virtual QString declarationFor(const QString &type, const QString &name) const;
    virtual QString typeFromDeclaration(const QString &text, const QString &name) const;

    // Asks the process for the type of the expression ("get type"); the
    // answer goes to setOriginalType while the dialog lives.
    void requestOriginalType(VProcess *process, const QString &expression);

public slots:
    void reset();
    void newTypeNameChanged();
    void helpRequested();

signals:
    void launchAssistant(const QString &page);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillLanguages();

    // The generated form is held rather than inherited, so that users of
    // this header need not see it.
    std::unique_ptr<Ui::EditTypeDialog> m_ui;
    bool m_declarationStyle = false;
    int m_languageIndexAtOpen = 0;
    QString m_initialText;
    QString m_originalDeclaration;
};
