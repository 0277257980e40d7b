/*
 * Turns a view mode number into its word, its translated label or its format letter, and a word
 * back into its number. All of these read one table through viewModeEntry(), which holds the range
 * check. checkedViewModeEntry() adds a warning to that lookup for the word and the label, while
 * the format letter uses the quiet lookup.
 */
#include "debugger/gui/variables/variableviewmode.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

struct ViewModeEntry
{
    const char *word;
    const char *label;
    const char *letter;
};

// Indexed by mode + 1.
const ViewModeEntry viewModeTable[] = {
    {"default", QT_TRANSLATE_NOOP("VariableViewMode", "Default"), ""},
    {"integer", QT_TRANSLATE_NOOP("VariableViewMode", "Integer"), "d"},
    {"hexadecimal", QT_TRANSLATE_NOOP("VariableViewMode", "Hexadecimal"), "x"},
    {"binary", QT_TRANSLATE_NOOP("VariableViewMode", "Binary"), "t"},
    {"octal", QT_TRANSLATE_NOOP("VariableViewMode", "Octal"), "o"},
    {"float", QT_TRANSLATE_NOOP("VariableViewMode", "Float"), "f"},
    {"raw", QT_TRANSLATE_NOOP("VariableViewMode", "Raw"), "z"},
    {"address", QT_TRANSLATE_NOOP("VariableViewMode", "Address"), "a"},
};

const ViewModeEntry *viewModeEntry(int mode)
{
    if (mode < ViewModeDefault || mode > ViewModeAddress)
        return nullptr;
    // The modes start at -1, so hexadecimal, mode 1, is at index 2. A new mode needs its table row
    // at the same place as in the enum, and the range check above moved to the new last mode.
    return &viewModeTable[mode + 1];
}

const ViewModeEntry *checkedViewModeEntry(int mode)
{
    const ViewModeEntry *entry = viewModeEntry(mode);
    if (!entry)
        qWarning("View mode '%d'' not recognised.", mode);
    return entry;
}

} // namespace

int viewModeFromName(const QString &name)
{
    for (int mode = ViewModeDefault; mode <= ViewModeAddress; ++mode) {
        if (name == QLatin1String(viewModeEntry(mode)->word))
            return mode;
    }
    qWarning("View mode '%s'' not recognised.", qPrintable(name));
    return ViewModeDefault;
}

QString viewModeName(int mode)
{
    const ViewModeEntry *entry = checkedViewModeEntry(mode);
    return entry ? QString::fromLatin1(entry->word) : QString();
}

QString viewModeDisplayName(int mode)
{
    const ViewModeEntry *entry = checkedViewModeEntry(mode);
    // The table only marks the label for translation; the lookup happens here at each call, so the
    // context string must equal the one in the table.
    return entry ? QCoreApplication::translate("VariableViewMode", entry->label) : QString();
}

QString viewModeFormatLetter(int mode)
{
    const ViewModeEntry *entry = viewModeEntry(mode);
    return entry ? QString::fromLatin1(entry->letter) : QString();
}
