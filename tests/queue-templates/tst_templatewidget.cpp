// The queue parameter form and its dialog over templates the test writes:
// the field each definition makes, the values read back and preset, the
// text fields of undefined tags, and a template that cannot be read.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "debugger/gui/sessiondialogs/templatewidget.h"
#include "gui/fileselectionwidget.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testmain.h"

namespace {

typedef QMap<QString, QString> Values;

// Two tests load this text, so a change here moves the expected values of both. QUEUE_TAG pairs
// "a" with 1 and "b" with 2, so its default of 2 selects "b". UNDEFINED_TAG and ANOTHER_TAG are
// used without a definition.
const char fieldsTemplate[] =
    "#!/bin/sh\n"
    "# EXCLUSIVE_TAG: {type=check, label=Whole nodes, checked=yes, unchecked=no, default=yes}\n"
    "# FLAG_TAG: {type=check, checked=on, description=A flag}\n"
    "# QUEUE_TAG: {type=select, label=Queue, options=a|\"b\", values=1|2, default=2}\n"
    "# EDIT_TAG: {type=select, options=x|y, editable=True}\n"
    "# EMPTY_TAG: {type=select}\n"
    "# COUNT_TAG: {type=integer, min=1, max=64, step=2, default=8, suffix= nodes}\n"
    "# LOOSE_TAG: {type=integer, min=abc, max=, default=1.5}\n"
    "# RATIO_TAG: {type=real, default=0.5}\n"
    "# BIG_TAG: {type=number, decimals=0, max=1e9}\n"
    "# DIR_TAG: {type=file, mode=existing-directory, caption=Pick}\n"
    "# NAME_TAG: {label = Name, default=job, description=Job name}\n"
    "#PBS -N NAME_TAG -q QUEUE_TAG\n"
    "run UNDEFINED_TAG ANOTHER_TAG\n";

} // namespace

// Forms are built on the stack and read without being shown. The template files go to one shared
// directory, each under its own name, so the tests do not overwrite one another's.
class TestTemplateWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void definitionsMakeTheirFields();
    void readsAndPresetsValues();
    void selectFieldsGiveTheirValues();
    void undefinedTagsGetTextFields();
    void unreadableOrEmptyTemplates();
    void dialogPassesValuesOn();

private:
    QString writeTemplate(const QString &name, const QString &text);
    QTemporaryDir m_dir;
};

void TestTemplateWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Widgets take the default locale when they are built, so this has to precede the first form;
    // "0.50" is expected with a point whatever the system's locale.
    QLocale::setDefault(QLocale::c());
    Portal::localPortal(true);
}

QString TestTemplateWidget::writeTemplate(const QString &name, const QString &text)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return path;
}

// qobject_cast gives null for a missing field and for one of another class, so the QVERIFY on each
// pointer checks the type and guards the uses after it.
void TestTemplateWidget::definitionsMakeTheirFields()
{
    TemplateWidget form;
    QVERIFY(form.loadTemplate(writeTemplate("fields.qtf", fieldsTemplate)));

    auto *exclusive = qobject_cast<QCheckBox *>(form.field("EXCLUSIVE_TAG"));
    QVERIFY(exclusive);
    QCOMPARE(exclusive->text(), QStringLiteral("Whole nodes"));
    QVERIFY(exclusive->isChecked());
    auto *flag = qobject_cast<QCheckBox *>(form.field("FLAG_TAG"));
    // FLAG_TAG names a checked value but no default, so the box starts unchecked.
    QVERIFY(flag && !flag->isChecked());
    QCOMPARE(flag->toolTip(), QStringLiteral("A flag"));

    auto *queue = qobject_cast<QComboBox *>(form.field("QUEUE_TAG"));
    QVERIFY(queue && !queue->isEditable());
    QCOMPARE(queue->count(), 2);
    // The default is looked up in values=1|2, where 2 is at index 1, and the option there is shown
    // without its quotes.
    QCOMPARE(queue->currentText(), QStringLiteral("b"));
    auto *edit = qobject_cast<QComboBox *>(form.field("EDIT_TAG"));
    QVERIFY(edit && edit->isEditable());
    auto *empty = qobject_cast<QComboBox *>(form.field("EMPTY_TAG"));
    QVERIFY(empty);
    QCOMPARE(empty->count(), 1);
    QCOMPARE(empty->itemText(0), QString());

    auto *count = qobject_cast<QSpinBox *>(form.field("COUNT_TAG"));
    QVERIFY(count);
    QCOMPARE(count->minimum(), 1);
    QCOMPARE(count->maximum(), 64);
    QCOMPARE(count->singleStep(), 2);
    QCOMPARE(count->value(), 8);
    QCOMPARE(count->suffix(), QStringLiteral(" nodes"));
    // Attributes that are no numbers leave the field as it was.
    auto *loose = qobject_cast<QSpinBox *>(form.field("LOOSE_TAG"));
    QVERIFY(loose);
    // A new QSpinBox runs from 0 to 99, so the full int range is the form's own setting, kept
    // because "abc" and the empty text are no numbers.
    QCOMPARE(loose->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(loose->maximum(), std::numeric_limits<int>::max());
    // 1.5 is a number but no integer, so the default is not applied either.
    QCOMPARE(loose->value(), 0);

    auto *ratio = qobject_cast<QDoubleSpinBox *>(form.field("RATIO_TAG"));
    QVERIFY(ratio);
    QCOMPARE(ratio->decimals(), 2);
    QCOMPARE(ratio->cleanText(), QStringLiteral("0.50"));
    // lowest() is the most negative double; min() would be the smallest positive one.
    QCOMPARE(ratio->minimum(), std::numeric_limits<double>::lowest());
    auto *big = qobject_cast<QDoubleSpinBox *>(form.field("BIG_TAG"));
    QVERIFY(big);
    QCOMPARE(big->decimals(), 0);
    QCOMPARE(big->maximum(), 1e9);

    QVERIFY(qobject_cast<FileSelectionWidget *>(form.field("DIR_TAG")));
    auto *name = qobject_cast<QLineEdit *>(form.field("NAME_TAG"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("job"));
    QCOMPARE(name->toolTip(), QStringLiteral("Job name"));

    // Side labels: the label, or the tag when the label is missing (a blank
    // before "=" makes another attribute); check boxes have none.
    QStringList labels;
    // isVisibleTo() tells whether a label would show if the form did, so hidden labels are left
    // out without opening a window.
    for (const QLabel *label : form.findChildren<QLabel *>())
        if (label->isVisibleTo(&form))
            labels << label->text();
    QVERIFY(labels.contains("Queue: "));
    QVERIFY(labels.contains("NAME_TAG: "));
    QVERIFY(labels.contains("UNDEFINED_TAG: "));
    QVERIFY(!labels.contains("Whole nodes: "));
    QVERIFY(!labels.contains("EXCLUSIVE_TAG: "));
    QVERIFY(!labels.contains("QUEUE_TAG: "));
}

void TestTemplateWidget::readsAndPresetsValues()
{
    TemplateWidget form;
    QVERIFY(form.loadTemplate(writeTemplate("values.qtf", fieldsTemplate)));
    // FLAG_TAG has no unchecked text and gives an empty value. EDIT_TAG has no values list, so its
    // option text "x" is the value. RATIO_TAG is shown as 0.50 but read back as "0.5".
    const Values initial{{"EXCLUSIVE_TAG", "yes"}, {"FLAG_TAG", ""}, {"QUEUE_TAG", "2"}, {"EDIT_TAG", "x"},
                         {"EMPTY_TAG", ""}, {"COUNT_TAG", "8"}, {"LOOSE_TAG", "0"}, {"RATIO_TAG", "0.5"},
                         {"BIG_TAG", "0"}, {"DIR_TAG", ""}, {"NAME_TAG", "job"}, {"UNDEFINED_TAG", ""},
                         {"ANOTHER_TAG", ""}};
    QCOMPARE(form.values(), initial);

    // Texts that are no numbers, "many" and "x", must leave their fields alone, tags left out keep
    // their values, and NO_FIELD_TAG must not turn up in the result.
    form.setValues({{"EXCLUSIVE_TAG", "no"}, {"FLAG_TAG", "on"}, {"QUEUE_TAG", "1"}, {"COUNT_TAG", "12"},
                    {"LOOSE_TAG", "many"}, {"BIG_TAG", "1234567"}, {"RATIO_TAG", "x"}, {"DIR_TAG", "/tmp/a b"},
                    {"NAME_TAG", "other"}, {"UNDEFINED_TAG", "u"}, {"NO_FIELD_TAG", "z"}});
    Values expected = initial;
    expected["EXCLUSIVE_TAG"] = "no";
    expected["FLAG_TAG"] = "on";
    expected["QUEUE_TAG"] = "1";
    expected["COUNT_TAG"] = "12";
    // Six significant digits, the shorter of plain and exponent notation.
    expected["BIG_TAG"] = "1.23457e+06";
    expected["DIR_TAG"] = "/tmp/a b";
    expected["NAME_TAG"] = "other";
    expected["UNDEFINED_TAG"] = "u";
    QCOMPARE(form.values(), expected);
    // The preset 1 is a value, not an index: it is at index 0 of the values, whose option is "a".
    QCOMPARE(qobject_cast<QComboBox *>(form.field("QUEUE_TAG"))->currentText(), QStringLiteral("a"));
}

void TestTemplateWidget::selectFieldsGiveTheirValues()
{
    TemplateWidget form;
    QVERIFY(form.loadTemplate(writeTemplate("select.qtf", "# S_TAG: {type=select, options=a|b, values=1|2, default=2}\n"
                                                          "# E_TAG: {type=select, options=x|y|z, values=1|2, editable=yes}\n"
                                                          "# Q_TAG: {type=select, options=\"p\"|q}\n")));
    auto *select = qobject_cast<QComboBox *>(form.field("S_TAG"));
    QVERIFY(select);
    // 3 is in neither list, so the choice stays on the default, "b" with value 2.
    form.setValues({{"S_TAG", "3"}});
    QCOMPARE(select->currentText(), QStringLiteral("b"));
    QCOMPARE(form.values().value("S_TAG"), QStringLiteral("2"));

    // Typed text is not a value: the current entry's value is; an entry
    // beyond the values has none.
    auto *editable = qobject_cast<QComboBox *>(form.field("E_TAG"));
    QVERIFY(editable);
    // setEditText() changes the shown text and not the current index, which is still 0; values=1|2
    // gives 1 there.
    editable->setEditText(QStringLiteral("typed"));
    QCOMPARE(form.values().value("E_TAG"), QStringLiteral("1"));
    // Index 2 is "z", while the values end at index 1, so the result is empty and not the option's
    // text.
    editable->setCurrentIndex(2);
    QCOMPARE(form.values().value("E_TAG"), QString());

    // Quoted options are shown and read without their quotes.
    auto *quoted = qobject_cast<QComboBox *>(form.field("Q_TAG"));
    QVERIFY(quoted);
    QCOMPARE(quoted->itemText(0), QStringLiteral("p"));
    QCOMPARE(form.values().value("Q_TAG"), QStringLiteral("p"));
    form.setValues({{"Q_TAG", "q"}});
    QCOMPARE(form.values().value("Q_TAG"), QStringLiteral("q"));
}

void TestTemplateWidget::undefinedTagsGetTextFields()
{
    // The variables have to be set before loadTemplate(), which reads them, and can go right after
    // it: their values are in the form by then.
    qputenv("TPLW_SET_TAG", QByteArray("from environment"));
    qputenv("TPLW_DEFINED_TAG", QByteArray("env default"));
    const QString path = writeTemplate("undefined.qtf", "run TPLW_SET_TAG TPLW_PLAIN_TAG NUM_PROCS_TAG TPLW_DEFINED_TAG\n"
                                                        "# TPLW_DEFINED_TAG: {default=written}\n"
                                                        "# TPLW_HIDDEN_TAG: {optional}\nrun TPLW_HIDDEN_TAG\n");
    TemplateWidget form;
    form.setExcludedTags({"NUM_PROCS_TAG"});
    QVERIFY(form.loadTemplate(path));
    qunsetenv("TPLW_SET_TAG");
    qunsetenv("TPLW_DEFINED_TAG");

    // TPLW_HIDDEN_TAG is off the used tags through {optional}, yet its definition still makes a
    // field with an empty value. The variable beats the written default of TPLW_DEFINED_TAG.
    QCOMPARE(form.values(), (Values{{"TPLW_DEFINED_TAG", "env default"}, {"TPLW_HIDDEN_TAG", ""},
                                    {"TPLW_PLAIN_TAG", ""}, {"TPLW_SET_TAG", "from environment"}}));
    QVERIFY(!form.field("NUM_PROCS_TAG"));

    // Without exclusions every used tag gets its field.
    TemplateWidget all;
    QVERIFY(all.loadTemplate(path));
    QVERIFY(qobject_cast<QLineEdit *>(all.field("NUM_PROCS_TAG")));
}

void TestTemplateWidget::unreadableOrEmptyTemplates()
{
    TemplateWidget missing;
    const QString path = m_dir.filePath("missing.qtf");
    QVERIFY(!missing.loadTemplate(path));
    QCOMPARE(missing.messageText(),
             QStringLiteral("Could not open file \"%1\".\n\nPlease check that it exists and is readable.").arg(path));
    QVERIFY(missing.values().isEmpty());

    TemplateWidget plain;
    // The "##" line defines nothing, so the load succeeds with no field to show: that gives a
    // message, not a failure.
    QVERIFY(plain.loadTemplate(writeTemplate("plain.qtf", "#!/bin/sh\n## NODES_TAG: {label=x}\nhostname\n")));
    QCOMPARE(plain.messageText(),
             QStringLiteral("No queue submission parameters are defined in the selected template file."));
    QVERIFY(plain.values().isEmpty());
    // isHidden() is true for a child only when it was hidden explicitly, so the check works though
    // the form is not shown.
    QVERIFY(!plain.findChild<QLabel *>()->isHidden());
}

void TestTemplateWidget::dialogPassesValuesOn()
{
    TemplateDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Queue Parameters"));
    QVERIFY(dialog.width() >= 400 && dialog.height() >= 320);
    QVERIFY(dialog.loadTemplate(writeTemplate("dialog.qtf", "# Q_TAG: {default=short}\nrun A_TAG\n")));
    dialog.setValues({{"A_TAG", "7"}});
    // Q_TAG is left out of the presets and keeps its default, so the result holds values from both
    // sources.
    QCOMPARE(dialog.values(), (Values{{"A_TAG", "7"}, {"Q_TAG", "short"}}));
    // The field of a tag still without a value gets the keyboard focus;
    // a tag without a field changes nothing.
    auto *form = dialog.findChild<TemplateWidget *>();
    QVERIFY(form);
    dialog.focusField("A_TAG");
    // focusWidget() gives the child that last took the focus within the dialog, even when the
    // window is not active, so the dialog need not be shown.
    QCOMPARE(dialog.focusWidget(), form->field("A_TAG"));
    dialog.focusField("NO_FIELD_TAG");
    QCOMPARE(dialog.focusWidget(), form->field("A_TAG"));

    auto *ok = dialog.findChild<QPushButton *>("okButton");
    QVERIFY(ok && ok->isDefault());
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The dialog object outlives its acceptance, so the second click replaces the stored result
    // with Rejected.
    dialog.findChild<QPushButton *>("cancelButton")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

CORVETH_TEST_MAIN(TestTemplateWidget)
CORVETH_TEST_SERVICES(TestTemplateWidget, registerPortalServices();)
#include "tst_templatewidget.moc"
