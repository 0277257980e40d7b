#pragma once

// Small free functions shared by dialogs, views and the configuration
// readers and writer: counted texts, modal-dialog detection, window kinds,
// environment texts, yes/no texts, colour and font choices, a key lookup,
// the launcher-program test and the escape table of configuration values.

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/textexpansion.h"

class QWidget;

// The singular text when count is exactly 1, else the plural text, with
// "%1" replaced by the count.
QString pluralText(int count, const QString &singular, const QString &plural);

// True while a modal widget is shown (see activeModalWidget()).
bool isModalDialogActive();
// The application's active modal widget; else the last visible top-level
// widget whose window modality is not non-modal; else null.
QWidget *activeModalWidget();
// The first top-level main window of the application, or null.
QWidget *topLevelMainWindow();
// Replaces all window flags of the widget by the sheet window type.
void makeToolWindow(QWidget *widget);

// The value of an environment variable in the local 8-bit encoding; a null
// text when the variable is not set (an empty, non-null text when it is set
// but empty).
QString getEnvironmentText(const QString &name);

// Exactly "yes" or "true" (case-sensitive).
bool isYesText(const QString &text);
// "yes" or "no".
QString yesNoText(bool value);

// Lines of configuration files: a section header begins with "[".
bool isSectionLine(const QString &line);
// The line trimmed at both ends; empty when it is a "#" comment.
QString stripCommentLine(const QString &line);
// Neither null nor empty.
bool isNonEmptyText(const QString &text);

// "MORVANE_<name>" and "MORVANE_TOOLS_<name>", in that order.
QStringList productSwitchNames(const QString &name);
// The value of the first key that the map holds with a non-null value; a
// null text when there is none.
QString firstMappedValue(const QStringList &keys, const QMap<QString, QString> &map);

// 0.299 red + 0.587 green + 0.114 blue, rounded half up.
int luminance(const QColor &colour);
// White on backgrounds of luminance 128 or less, black on brighter ones.
QColor contrastingTextColour(const QColor &background);
// Light grey for a saturated blue; else the colour with its HSV value
// lowered by 128 (wrapping below 0 by adding 255), opaque.
QColor darkerShade(const QColor &colour);

// The default typewriter family when it is fixed-pitch, else "Monospace"
// when that is fixed-pitch, else the default typewriter family.
QFont fixedWidthFont();
// The family when it is fixed-pitch, else fixedWidthFont() when that is
// fixed-pitch, else the family.
QFont fixedWidthFontFor(const QString &family);

// True for program names that run another program in front of the real
// application: numactl and python interpreters (python, python3,
// python3.12, python2.7-dbg ...). A name with a directory never matches.
bool isLauncherProgram(const QString &program);

// Why a file could not be read, in a sentence for the user, from the file
// helper's result code (FileSystemError) and the reason it gave.
QString fileReadProblem(int code, const QString &reason);

// The escape table of configuration-file values: "\" -> "\\", '"' -> "\"",
// "," -> "\,", line feed -> "\n", "=" -> "\=". Used with escapeCharacters()
// and expandEscapes().
const EscapeMap &configValueEscapeMap();

// Writes back the entries a reader kept because this version does not know
// them, into the blocks the predicate accepts; a key the table holds already
// (written by this version) is left as it is.
template <typename BlockTable, typename BlockPredicate>
void writeKeptConfigEntries(const BlockTable &kept, BlockTable &table, BlockPredicate accepts)
{
    for (auto block = kept.constBegin(); block != kept.constEnd(); ++block) {
        if (!accepts(block.key()))
            continue;
        auto &target = table[block.key()];
        for (auto entry = block.value().constBegin(); entry != block.value().constEnd(); ++entry) {
            if (!target.contains(entry.key()))
                target.insert(entry.key(), entry.value());
        }
    }
}
