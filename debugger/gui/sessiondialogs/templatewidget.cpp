/*
 * Turns a parsed job-queue template into a scrollable form and carries its values as text in both
 * directions. loadTemplate hands the parser's result to buildFields, which makes an input for each
 * definition and then a line edit for each tag left over, and addField lays them out in the grid.
 * m_fields and m_definitionsByTag share the tag as key: values and setValues walk the first and
 * look up the second, because choices and check boxes need their definition to translate between
 * widget state and text. setValues and focusField act on fields that exist, so they have an effect
 * only after loading.
 */
#include "debugger/gui/sessiondialogs/templatewidget.h"

#include "gui/fileselectionwidget.h"
#include "portal/portal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

typedef TemplateParser::Attributes Attributes;

// The choices of a select field: the values text when it is not empty,
// else the options text, split at "|" with empty pieces kept.
QStringList choices(const Attributes &definition)
{
    // Options "Small|Large" with values "s|l" give s and l; without values they give Small and
    // Large. Quotes around a piece are still there, so the caller unquotes it.
    const QString values = definition.value(QStringLiteral("values"));
    const QString &text = values.isEmpty() ? definition.value(QStringLiteral("options")) : values;
    return text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

// Sets what the attribute gives when it is a valid base-10 integer.
template <typename Setter>
void applyInt(const Attributes &definition, const char *name, Setter set)
{
    // A missing attribute reads as empty text, which fails to convert, so the widget keeps what it
    // had. Base 10 is fixed: "010" gives 10 and "0x10" is refused.
    bool ok = false;
    const int value = definition.value(QLatin1String(name)).toInt(&ok, 10);
    if (ok)
        set(value);
}

// Sets what the attribute gives when it is a valid number.
template <typename Setter>
void applyDouble(const Attributes &definition, const char *name, Setter set)
{
    // As in applyInt, missing or malformed text changes nothing. The decimal sign is a point,
    // whatever the user's locale.
    bool ok = false;
    const double value = definition.value(QLatin1String(name)).toDouble(&ok);
    if (ok)
        set(value);
}

// A template because QSpinBox and QDoubleSpinBox each have their own setSuffix and setPrefix,
// which their common base class lacks.
template <typename SpinBox>
void applyAffixes(const Attributes &definition, SpinBox *box)
{
    const QString suffix = definition.value(QStringLiteral("suffix"));
    if (!suffix.isEmpty())
        box->setSuffix(suffix);
    const QString prefix = definition.value(QStringLiteral("prefix"));
    if (!prefix.isEmpty())
        box->setPrefix(prefix);
}

QWidget *createCheck(const Attributes &definition, const QString &label, QWidget *parent)
{
    auto *box = new QCheckBox(label, parent);
    const QString initial = definition.value(QStringLiteral("default"));
    const QString checked = definition.value(QStringLiteral("checked"));
    // Ticked at first only when the default is the same text as the checked value: checked "on"
    // with default "on" ticks it, default "off" does not. Both must be non-empty, so two absent
    // attributes do not count as a match.
    box->setChecked(!initial.isEmpty() && !checked.isEmpty() && initial == checked);
    return box;
}

QWidget *createSelect(const Attributes &definition, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    // The entries show the options text even when there are values; the two lists are matched by
    // position. Absent options still give one blank entry, since splitting an empty text keeps its
    // one empty piece.
    const QStringList options =
        definition.value(QStringLiteral("options")).split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (const QString &option : options)
        box->addItem(TemplateParser::unquote(option));
    const QString initial = definition.value(QStringLiteral("default"));
    if (!initial.isEmpty()) {
        // The default is compared with the values when there are any, not with the shown texts.
        // Options "Short|Long", values "s|l" and default "l" give index 1, so Long is selected.
        // Without a match the box stays on its first entry.
        const int index = TemplateWidget::choiceIndex(initial, definition.value(QStringLiteral("options")),
                                                      definition.value(QStringLiteral("values")));
        if (index >= 0)
            box->setCurrentIndex(index);
    }
    const QString editable = definition.value(QStringLiteral("editable")).toLower();
    box->setEditable(editable == QLatin1String("yes") || editable == QLatin1String("true"));
    return box;
}

QWidget *createFile(const Attributes &definition, QWidget *parent)
{
    const QString mode = definition.value(QStringLiteral("mode"));
    // A missing or unknown mode falls back to choosing one file to open.
    int kind = FileSelectionWidget::OpenFile;
    if (mode == QLatin1String("existing-directory"))
        kind = FileSelectionWidget::ExistingDirectory;
    else if (mode == QLatin1String("open-files"))
        kind = FileSelectionWidget::OpenFiles;
    else if (mode == QLatin1String("save-file"))
        kind = FileSelectionWidget::SaveFile;
    // A name filter has no use when choosing a directory, so it is dropped for that mode.
    const QString filter =
        kind == FileSelectionWidget::ExistingDirectory ? QString() : definition.value(QStringLiteral("filter"));
    return new FileSelectionWidget(kind, definition.value(QStringLiteral("caption")),
                                   definition.value(QStringLiteral("dir")), filter, parent);
}

QWidget *createInteger(const Attributes &definition, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The range is opened fully first, since a new spin box only takes 0 to 99 and would cut a
    // larger default when the template gives no limits.
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    applyInt(definition, "min", [box](int v) { box->setMinimum(v); });
    // Applied after min, so max wins a conflict: min 10 with max 5 pulls the minimum down and
    // leaves only 5.
    applyInt(definition, "max", [box](int v) { box->setMaximum(v); });
    applyInt(definition, "step", [box](int v) { box->setSingleStep(v); });
    // Must follow the limits, because setValue clamps to the range in force: with max 64 a default
    // of 128 becomes 64.
    applyInt(definition, "default", [box](int v) { box->setValue(v); });
    applyAffixes(definition, box);
    return box;
}

QWidget *createDecimal(const Attributes &definition, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    applyDouble(definition, "min", [box](double v) { box->setMinimum(v); });
    applyDouble(definition, "max", [box](double v) { box->setMaximum(v); });
    applyDouble(definition, "step", [box](double v) { box->setSingleStep(v); });
    // The decimals come before the default because setValue rounds to the places in force. A new
    // box has two, so a default of 0.125 would lose its third place if it were set first.
    applyInt(definition, "decimals", [box](int v) { box->setDecimals(v); });
    applyDouble(definition, "default", [box](double v) { box->setValue(v); });
    applyAffixes(definition, box);
    return box;
}

QWidget *createText(const Attributes &definition, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // The mask is set first, so that the default text is fitted into it.
    const QString mask = definition.value(QStringLiteral("mask"));
    if (!mask.isEmpty())
        edit->setInputMask(mask);
    const QString initial = definition.value(QStringLiteral("default"));
    if (!initial.isEmpty())
        edit->setText(initial);
    return edit;
}

} // namespace

TemplateWidget::TemplateWidget(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setWidgetResizable(true);
    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    m_box = new QVBoxLayout(m_frame);
    m_box->setContentsMargins(6, 6, 6, 6);
    m_box->setSpacing(6);
    // Visible until addField makes the first field. A template that is read but has no parameters
    // therefore leaves this text showing.
    m_messageLabel =
        new QLabel(tr("No queue submission parameters are defined in the selected template file."), m_frame);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_box->addWidget(m_messageLabel);
    // Takes up the spare height, so that the fields stay together at the top.
    m_box->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The scroll area takes ownership of the frame; its layout is already in place, which
    // QScrollArea needs to show the contents.
    setWidget(m_frame);
}

bool TemplateWidget::loadTemplate(const QString &path)
{
    TemplateParser parser;
    if (!parser.parseFile(path)) {
        // Only the message changes here: no field is made and the maps stay as they are.
        m_messageLabel->setText(
            tr("Could not open file \"%1\".\n\nPlease check that it exists and is readable.").arg(path));
        return false;
    }
    buildFields(parser);
    return true;
}

QString TemplateWidget::messageText() const
{
    return m_messageLabel->text();
}

void TemplateWidget::buildFields(const TemplateParser &parser)
{
    // Starts with the tags the parser reports and shrinks to those that need a plain text field.
    // With tags A, B and C, C excluded and A defined, only B remains. Exclusion does not touch
    // definitions: an excluded tag that is defined still gets its field.
    QStringList undefined = parser.tags();
    for (const QString &tag : qAsConst(m_excludedTags))
        undefined.removeAll(tag);

    for (const Attributes &definition : parser.definitions()) {
        const QString tag = definition.value(QStringLiteral("tag"));
        const bool check = definition.value(QStringLiteral("type")) == QLatin1String("check");
        QString label = definition.value(QStringLiteral("label"));
        if (label.isEmpty())
            label = tag;
        undefined.removeAll(tag);
        // A check box carries its label itself, which is why it is made here and not in
        // createField.
        QWidget *field = check ? createCheck(definition, label, m_frame) : createField(definition);
        field->setToolTip(definition.value(QStringLiteral("description")));
        addField(tag, check ? QString() : label, field);
        // Replaces the definition of an earlier field with the same tag, just as addField replaces
        // the widget, so both maps describe the same, latest field.
        m_definitionsByTag.insert(tag, definition);
    }

    Portal *portal = Portal::instance();
    for (const QString &tag : qAsConst(undefined)) {
        auto *edit = new QLineEdit(m_frame);
        // These fields are preset from the environment variable named like the tag. Without a
        // portal, or with an empty variable, the field starts blank.
        const QString environment = portal ? portal->getEnvironmentVariable(tag) : QString();
        if (!environment.isEmpty())
            edit->setText(environment);
        // No definition is stored for these tags; valueOf and setValueOf then get empty
        // attributes, which their line edit branch does not use.
        addField(tag, tag, edit);
    }
}

QWidget *TemplateWidget::createField(const Attributes &definition)
{
    const QString type = definition.value(QStringLiteral("type"));
    if (type == QLatin1String("select"))
        return createSelect(definition, m_frame);
    if (type == QLatin1String("file"))
        return createFile(definition, m_frame);
    if (type == QLatin1String("integer"))
        return createInteger(definition, m_frame);
    if (type == QLatin1String("real") || type == QLatin1String("number"))
        return createDecimal(definition, m_frame);
    // Any other type, a missing one included, is edited as plain text.
    return createText(definition, m_frame);
}

void TemplateWidget::addField(const QString &tag, const QString &label, QWidget *field)
{
    // The grid is made with the first field, which also hides the message. Inserting it at
    // position 0 puts it above the message and the spacer.
    if (!m_grid) {
        m_grid = new QGridLayout;
        m_grid->setColumnStretch(1, 1);
        m_messageLabel->hide();
        m_box->insertLayout(0, m_grid);
    }
    const int row = m_grid->rowCount();
    // A null label marks a check box, which spans the label column as well.
    if (label.isNull()) {
        m_grid->addWidget(field, row, 0, 1, 2);
    } else {
        m_grid->addWidget(new QLabel(tr("%1: ").arg(label), m_frame), row, 0);
        m_grid->addWidget(field, row, 1);
    }
    // A later field of the same tag takes the place of the earlier one,
    // which stays on screen but is no longer read or set.
    m_fields.insert(tag, field);
}

QMap<QString, QString> TemplateWidget::values() const
{
    QMap<QString, QString> result;
    // Each field contributes an entry, also when its text is empty.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        result.insert(it.key(), valueOf(it.value(), m_definitionsByTag.value(it.key())));
    return result;
}

QString TemplateWidget::valueOf(QWidget *field, const Attributes &definition) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(field)) {
        // The value of the chosen entry, not a text typed into it. An entry
        // beyond the values given has none.
        const int index = box->currentIndex();
        // Read from the definition, as the box holds only the shown texts. For options
        // "Short|Long" and values "s|l", index 1 gives "l"; with values "s" alone it gives an
        // empty text.
        const QStringList pieces = choices(definition);
        if (index < 0 || index >= pieces.size())
            return QString();
        return TemplateParser::unquote(pieces.at(index));
    }
    if (auto *box = qobject_cast<QCheckBox *>(field))
        return definition.value(box->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    if (auto *chooser = qobject_cast<FileSelectionWidget *>(field))
        return chooser->text();
    // The number is taken from value() and not from the shown text, which would include the prefix
    // and suffix.
    if (auto *box = qobject_cast<QSpinBox *>(field))
        return QString::number(box->value());
    // At most six significant digits, without trailing zeros: a box showing 2.50 gives "2.5".
    if (auto *box = qobject_cast<QDoubleSpinBox *>(field))
        return QString::number(box->value(), 'g', 6);
    return QString();
}

void TemplateWidget::setValues(const QMap<QString, QString> &values)
{
    // Walking the fields and not the given map means that tags without a field are ignored.
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const auto value = values.constFind(it.key());
        if (value != values.constEnd())
            setValueOf(it.value(), m_definitionsByTag.value(it.key()), value.value());
    }
}

void TemplateWidget::setValueOf(QWidget *field, const Attributes &definition, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setText(value);
    } else if (auto *box = qobject_cast<QComboBox *>(field)) {
        // A value that is not among the choices leaves the selection alone, also in an editable
        // box.
        const int index = choiceIndex(value, definition.value(QStringLiteral("options")),
                                      definition.value(QStringLiteral("values")));
        if (index >= 0)
            box->setCurrentIndex(index);
    } else if (auto *box = qobject_cast<QCheckBox *>(field)) {
        // Any text other than the checked value clears the tick, not just the unchecked value.
        box->setChecked(value == definition.value(QStringLiteral("checked")));
    } else if (auto *chooser = qobject_cast<FileSelectionWidget *>(field)) {
        chooser->setText(value);
    } else if (auto *box = qobject_cast<QSpinBox *>(field)) {
        bool ok = false;
        // Text that is no whole number, such as "1.5", is ignored; a number outside the limits is
        // clamped by the box.
        const int number = value.toInt(&ok, 10);
        if (ok)
            box->setValue(number);
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(field)) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            box->setValue(number);
    }
}

void TemplateWidget::focusField(const QString &tag)
{
    // A tag without a field gives null here and the focus stays where it is.
    if (QWidget *field = m_fields.value(tag))
        field->setFocus(Qt::OtherFocusReason);
}

int TemplateWidget::choiceIndex(const QString &value, const QString &options, const QString &values)
{
    const QString &text = values.isEmpty() ? options : values;
    const QStringList pieces = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // Unquoted as the entries' texts and values are, so that a value the
    // field gives selects its entry again.
    for (int i = 0; i < pieces.size(); ++i) {
        // The first match wins when pieces repeat. For values "a|b|b" the value "b" gives 1.
        if (TemplateParser::unquote(pieces.at(i)) == value)
            return i;
    }
    return -1;
}
