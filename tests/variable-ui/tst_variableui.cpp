// The debugger's UI objects of the variable views: refusals of edits that
// an overridden language or type would make wrong, the dialogs' answers
// written back (and dropped for a row that went away), and the Evaluate
// window's expression dialog and evaluation files.

#include "variabletesting.h"
#include "viewtesting.h"

#include "debugger/gui/variables/addevaluatedialog.h"
#include "debugger/gui/variables/edittypedialog.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "testmain.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// Without children the spec comes from leafSpec, with them from nodeSpec, and only then is the
// language set on it. Children keep the language they were built with, so a nested spec needs its
// own call. In these tests language 3 is the one the warnings call "Fortran".
VarSpec uiLanguageSpec(const QString &name, int language, const QList<VarSpec> &children = {})
{
    VarSpec spec = children.isEmpty() ? leafSpec(name) : nodeSpec(name, children);
    spec.language = language;
    return spec;
}

} // namespace

// Declaration order matters in the tests below: the configuration comes first, then the prompts,
// then the view. AnsweringPrompts installs itself when constructed and uninstalls itself when
// destroyed, so it has to exist before a dialog can open, and it outlives the view because locals
// are destroyed in reverse order.
class TestVariableUi : public QObject
{
    Q_OBJECT

private slots:
    void editValueRefusesOverriddenLanguagesAndTypes()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        KyrLocalsView view(nullptr);
        VariableModel *model = view.variableModel();
        model->setChildren(makeReply({nodeSpec(QStringLiteral("s"), {leafSpec(QStringLiteral("x"))}),
                                      leafSpec(QStringLiteral("n"))},
                                     1),
                           QModelIndex());
        model->setDefaultLanguage(1);
        const QModelIndex s = model->index(0, 0);
        // The override goes on "s", while the edit below is tried on its child "x". The refusal
        // therefore has to take the row above into account, and the text must name "s" as the
        // place where the language was changed.
        model->setOverrideLanguage(s, 3);
        model->setChildren(makeReply({uiLanguageSpec(QStringLiteral("x"), 3)}, 3), s);
        // Column 1 is the value cell. The child is reached through a fresh index of its parent,
        // since setChildren has just replaced what lies under "s".
        view.actions()->editValue(model->index(0, 1, model->index(0, 0)));
        QCOMPARE(prompts.warnings.size(), 1);
        // A warning is recorded as title, a bar, then text, so this one prefix checks the dialog's
        // title and the start of its message together.
        QVERIFY2(prompts.warnings.first().startsWith(QLatin1String("Edit Value|You cannot edit this value because "
                                                                   "the variable language (\"Fortran\")")),
                 qPrintable(prompts.warnings.first()));
        QVERIFY(prompts.warnings.first().contains(QLatin1String("item above this variable (\"s\")")));

        // An overridden type refuses with the language unchanged.
        const QModelIndex n = model->index(1, 0);
        model->setOverrideType(n, QStringLiteral("long"));
        // Warnings pile up over the whole test, hence the count of 2 and the look at the last
        // entry. Row "n" has no language override of its own or above it, which leaves the type as
        // the reason for the refusal.
        view.actions()->editValue(model->index(1, 1));
        QCOMPARE(prompts.warnings.size(), 2);
        QVERIFY(prompts.warnings.last().contains(QLatin1String("the variable type (\"long\")")));
        // The edit dialog would have left an entry here as soon as it was called, so an empty list
        // proves that both refusals came before a dialog was opened.
        QVERIFY(prompts.asked.isEmpty());
    }

    void acceptedEditsWriteBackOnlyWhileTheRowLives()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        KyrLocalsView view(nullptr);
        RecordingActor actor;
        VariableModel *model = view.variableModel();
        model->setActor(&actor);
        model->setChildren(makeReply({leafSpec(QStringLiteral("n"), QStringLiteral("7"))}), QModelIndex());
        QSignalSpy edited(model, &VariableModel::valueEdited);
        // The answer holds the accepted flag, the new text and whether the edit was sent. With
        // both flags true the model signals one edit and the actor is asked for one refresh.
        prompts.editValueAnswer = {true, QStringLiteral("8"), true};
        view.actions()->editValue(model->index(0, 1));
        // Reading with value(0) gives an empty string when nothing was asked, so a missing dialog
        // shows up as a failed comparison instead of an out-of-range access.
        QCOMPARE(prompts.asked.value(0), QStringLiteral("edit value n = 7"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(actor.refreshes, 1);

        // Sent nowhere (the pause was refused): no refresh.
        prompts.editValueAnswer = {true, QStringLiteral("9"), false};
        view.actions()->editValue(model->index(0, 1));
        QCOMPARE(actor.refreshes, 1);

        // A vector length for a row that went away during the dialog.
        prompts.vectorAnswer = 4;
        // The hook runs inside the prompt, before the answer is handed back. The index passed to
        // viewAsVector is valid when the dialog opens and its row is gone when the length 4
        // returns, so the caller has to check again before it writes.
        prompts.duringDialog = [model] { model->setChildren(makeReply({}), QModelIndex()); };
        view.actions()->viewAsVector(model->index(0, 0));
        QCOMPARE(prompts.asked.last(), QStringLiteral("vector 0"));
        QCOMPARE(model->rowCount(), 0);
        // Settings are looked up by name, so a length stored for the vanished "n" could still be
        // found here and would apply to a later row of that name.
        QVERIFY(model->settingsAt(QStringLiteral("n")) == nullptr);
    }

    void editTypeOpensInDeclarationStyleForFortran()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        KyrLocalsView view(nullptr);
        VariableModel *model = view.variableModel();
        // The two rows differ only in name and language. Language 3 must open the dialog in
        // declaration style and language 1 must not, which shows that the style follows the row
        // being edited.
        model->setChildren(makeReply({uiLanguageSpec(QStringLiteral("f"), 3), uiLanguageSpec(QStringLiteral("c"), 1)}),
                           QModelIndex());
        prompts.editTypeAnswer = {true, QStringLiteral("real"), 0};
        view.actions()->editType(model->index(0, 0));
        QVERIFY(prompts.typeRequest.declarationStyle);
        QVERIFY(prompts.typeRequest.languageEnabled);
        // No session: no type is asked for.
        QVERIFY(!prompts.typeRequest.process);
        QCOMPARE(model->item(model->index(0, 0)).overrideType(), QStringLiteral("real"));

        // A cancelled dialog can still carry text. "long" is filled in on purpose, so that a
        // caller which ignored the false flag would leave an override on the second row and fail
        // the last check.
        prompts.editTypeAnswer = {false, QStringLiteral("long"), 0};
        view.actions()->editType(model->index(1, 0));
        QVERIFY(!prompts.typeRequest.declarationStyle);
        QVERIFY(model->item(model->index(1, 0)).overrideType().isEmpty());
    }

    void theProgramsTypeDialogSetsTheOverride()
    {
        TestConfig config;
        // Only the dialog is answered: the program's own edit-type road runs.
        class DialogPrompts : public AnsweringPrompts
        {
        public:
            EditTypeResult editType(QWidget *parent, KyrVariableUi *ui, const EditTypeRequest &request) override
            {
                // The qualified call steps over AnsweringPrompts::editType, which would hand back
                // editTypeAnswer without opening anything. The dialog still ends up in
                // AnsweringPrompts::exec, because that override stays in force, and exec is where
                // answerDialog is run.
                return VariableUiPrompts::editType(parent, ui, request);
            }
        } prompts;
        prompts.answerDialog = [](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("newTypeLineEdit"));
            // A failed QVERIFY returns from this lambda only, not from the test. The dialog is
            // then left unaccepted and the test carries on to its own checks.
            QVERIFY(field);
            field->setText(QStringLiteral("long"));
            dialog->accept();
        };
        KyrLocalsView view(nullptr);
        VariableModel *model = view.variableModel();
        model->setChildren(makeReply({uiLanguageSpec(QStringLiteral("c"), 1)}), QModelIndex());
        view.actions()->editType(model->index(0, 0));
        // The one entry is the window title noted by exec. The bypassed editType would have noted
        // a request of its own.
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(model->item(model->index(0, 0)).overrideType(), QStringLiteral("long"));
    }

    void viewArrayRefusesAnOverriddenLanguage()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        KyrLocalsView view(nullptr);
        VariableModel *model = view.variableModel();
        model->setChildren(makeReply({leafSpec(QStringLiteral("a")), leafSpec(QStringLiteral("b"))}), QModelIndex());
        // Only "a" gets an override, and both rows are then tried. One warning and one signal
        // carrying "b" show that the refusal belongs to the row and does not block its neighbour.
        model->setOverrideLanguage(model->index(0, 0), 3);
        QSignalSpy arrays(view.actions(), &KyrVariableUi::viewInMDA);
        view.actions()->viewArray(model->index(0, 0), QStringLiteral("a"));
        view.actions()->viewArray(model->index(1, 0), QStringLiteral("b"));
        QCOMPARE(prompts.warnings.size(), 1);
        QVERIFY(prompts.warnings.first().startsWith(QLatin1String("View Array|You cannot view this variable")));
        QVERIFY(prompts.warnings.first().contains(QLatin1String("(\"Fortran\") has been changed from \"Auto\"")));
        QCOMPARE(arrays.count(), 1);
        QCOMPARE(arrays.first().value(0).toString(), QStringLiteral("b"));

        // Without a session the pointer details ask nothing.
        QSignalSpy details(view.actions(), &KyrVariableUi::showAllocationStack);
        view.actions()->viewPointerDetails(QStringLiteral("b"));
        QCOMPARE(details.count(), 0);
    }

    void expressionDialogAddsAndEdits()
    {
        TestConfig config;
        VariableModel model;
        model.appendExpression(QStringLiteral("old"));
        AddEvaluateDialog dialog(nullptr);
        QSignalSpy added(&dialog, &AddEvaluateDialog::addExpr);
        QSignalSpy edits(&dialog, &AddEvaluateDialog::editExpr);
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("expr"));
        QVERIFY(field);

        // Preparing the dialog with an index loads that row's text and makes the next OK an edit.
        // The slot is called directly, so no event loop or window is needed.
        dialog.prepare(model.index(0, 0));
        QCOMPARE(field->text(), QStringLiteral("old"));
        field->setText(QStringLiteral("new"));
        dialog.okClicked();
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().value(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // The same dialog adds next time; an empty line adds nothing.
        field->setText(QStringLiteral("more"));
        dialog.okClicked();
        field->clear();
        dialog.okClicked();
        // Three further facts rest on these counts: "more" was sent as an addition because the
        // edit mode ended with the first OK, the empty line sent neither signal, and the edit
        // count stayed at 1.
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().value(0).toString(), QStringLiteral("more"));
        QCOMPARE(edits.count(), 1);
    }

    void evaluateUiRunsTheExpressionDialogs()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        KyrEvaluateView view(nullptr);
        prompts.answerDialog = [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("expr"))->setText(QStringLiteral("a +\nb"));
            static_cast<AddEvaluateDialog *>(dialog)->okClicked();
        };
        view.actions()->promptAddExpression();
        QCOMPARE(prompts.asked.value(0), QStringLiteral("Add Evaluate"));
        // The line break is dropped on the way to the model while the space before it stays, so "a
        // +\nb" becomes the single expression "a +b".
        QCOMPARE(topLevelNames(*view.variableModel()), QStringList{QStringLiteral("a +b")});

        prompts.answerDialog = [](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("expr"))->setText(QStringLiteral("c"));
            static_cast<AddEvaluateDialog *>(dialog)->okClicked();
        };
        view.variableUi()->editExpression(view.variableModel()->index(0, 0));
        QCOMPARE(prompts.asked.value(1), QStringLiteral("Edit Evaluate"));
        // A list of exactly one name shows that the edit replaced "a +b" in its row and did not
        // append "c" after it.
        QCOMPARE(topLevelNames(*view.variableModel()), QStringList{QStringLiteral("c")});
    }

    void evaluationFilesReportWhatWentWrong()
    {
        TestConfig config;
        AnsweringPrompts prompts;
        QTemporaryDir dir;
        KyrEvaluateView view(nullptr);
        view.evaluateController()->addExpression(QStringLiteral("total"));

        // One path answers both the save and the load prompt, so the load below reads back exactly
        // what the save wrote.
        prompts.fileAnswer = dir.filePath(QStringLiteral("saved.def"));
        view.actions()->saveEvaluations();
        QCOMPARE(prompts.asked.value(0), QStringLiteral("Save Evaluations|Evaluation File (*.def)"));
        QVERIFY(prompts.criticals.isEmpty());
        // Emptying the model first means that "total" can only come back from the file.
        view.variableModel()->clear();
        view.actions()->loadEvaluations();
        QCOMPARE(prompts.asked.value(1), QStringLiteral("Load Evaluations|Evaluation File (*.def)"));
        QCOMPARE(topLevelNames(*view.variableModel()), QStringList{QStringLiteral("total")});

        // Writes that fail are reported, not taken for a saved file.
        prompts.fileAnswer = QStringLiteral("/dev/full");
        // On Linux this device can be opened for writing but fails each write for lack of space.
        // The error therefore arises after a successful open, and a save that checked only the
        // opening would miss it.
        view.actions()->saveEvaluations();
        QCOMPARE(prompts.criticals.size(), 1);
        QVERIFY2(prompts.criticals.first().startsWith(QLatin1String("Error|/dev/full: ")),
                 qPrintable(prompts.criticals.first()));

        // A file of another kind says so, and the expressions stay.
        QFile other(dir.filePath(QStringLiteral("breakpoints.kbf")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<?xml version=\"1.0\"?><breakpoints/>");
        // QFile buffers its writes, so the file has to be closed before the view reads it;
        // otherwise the load could find it empty.
        other.close();
        prompts.fileAnswer = other.fileName();
        view.actions()->loadEvaluations();
        QCOMPARE(prompts.criticals.size(), 2);
        // This message names the file without its folder, unlike the write error above, which
        // gives the full path.
        QCOMPARE(prompts.criticals.last(), QStringLiteral("Error|breakpoints.kbf is not an evaluations file."));
        QCOMPARE(topLevelNames(*view.variableModel()), QStringList{QStringLiteral("total")});
    }
};

CORVETH_TEST_MAIN(TestVariableUi)
#include "tst_variableui.moc"
