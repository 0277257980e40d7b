/*
 * Defines the shared texts, colours and characters that views refer to by name, so that both sides
 * of a comparison use one spelling. Including the header first matters: a const object at
 * namespace scope is private to its source file unless an extern declaration has been seen. The
 * tr() texts are built during static initialization, so static initializers in other source files
 * must not rely on them.
 */
#include "common/actionids.h"

#include "common/processconstants.h"

#include <QObject>

namespace ActionIds {

// These keys are plain literals and not tr() calls, so they read the same in every interface
// language.
CORVETH_CONSTANT_TEXT(editValue, "EditValue");
CORVETH_CONSTANT_TEXT(editType, "EditType");
CORVETH_CONSTANT_TEXT(copyExpression, "CopyExpression");
CORVETH_CONSTANT_TEXT(copyValue, "CopyValue");
CORVETH_CONSTANT_TEXT(viewAs, "ViewAs");
CORVETH_CONSTANT_TEXT(separator, "Separator");
CORVETH_CONSTANT_TEXT(addWatchpoint, "AddWatchpoint");
CORVETH_CONSTANT_TEXT(viewArray, "ViewArray");
CORVETH_CONSTANT_TEXT(compareAcrossProcesses, "CompareAcrossProcesses");
CORVETH_CONSTANT_TEXT(compareAcrossThreads, "CompareAcrossThreads");
CORVETH_CONSTANT_TEXT(viewPointerDetails, "ViewPointerDetails");
CORVETH_CONSTANT_TEXT(findVariableInFiles, "FindVariableInFiles");
CORVETH_CONSTANT_TEXT(sortMembersAlphabetically, "SortMembersAlphabetically");
CORVETH_CONSTANT_TEXT(addToEvaluations, "AddToEvaluations");
CORVETH_CONSTANT_TEXT(addExpression, "AddExpression");
CORVETH_CONSTANT_TEXT(editExpression, "EditExpression");
CORVETH_CONSTANT_TEXT(getAddress, "GetAddress");
CORVETH_CONSTANT_TEXT(dereferencePointer, "DereferencePointer");
// The name differs from the text because "delete" is a reserved word in C++.
CORVETH_CONSTANT_TEXT(deleteEntry, "Delete");
CORVETH_CONSTANT_TEXT(deleteAll, "DeleteAll");
CORVETH_CONSTANT_TEXT(loadEvaluations, "LoadEvaluations");
CORVETH_CONSTANT_TEXT(saveEvaluations, "SaveEvaluations");
CORVETH_CONSTANT_TEXT(showControlFlowVariables, "show variables from control flow statements");

// The angle brackets cannot occur in a C or C++ identifier, so this text cannot clash with a real
// variable's name.
CORVETH_CONSTANT_TEXT(returnValueName, "<return value>");

// A drag source and its drop target must use exactly the same MIME text, or the drop is not
// recognised.
CORVETH_CONSTANT_TEXT(textVariableMimeType, "application/vnd.text.variable");
CORVETH_CONSTANT_TEXT(persistentVariableMimeType, "application/vnd.persistentdata.variable");
CORVETH_CONSTANT_TEXT(processListMimeType, "text/vnd.kyr-process-list");

CORVETH_CONSTANT_TEXT(fileNewerThanBinary, "file-newer-than-binary");
CORVETH_CONSTANT_TEXT(fileEditedKey, "file-edited-key");
CORVETH_CONSTANT_TEXT(cantShowUncommittedChanges, "cant-show-uncommitted-changes");

CORVETH_CONSTANT_TEXT(unknownLocation, "??");
// Sixteen "f" digits are a 64-bit address with all bits set. This is text, so a comparison needs
// the same lower case and "0x" prefix.
CORVETH_CONSTANT_TEXT(invalidAddress, "0xffffffffffffffff");
// Built before any translation catalogue is installed: these keep their
// source texts.
const QString allOfTheAbove = QObject::tr("All of the above");
const QString codeViewerReadOnly = QObject::tr("Code viewer is read only");

const QString stepInto = QObject::tr("Step Into");
const QString stepOver = QObject::tr("Step Over");
const QString nextInstruction = QObject::tr("Next Instruction");
const QString stepInstruction = QObject::tr("Step Instruction");

CORVETH_CONSTANT_TEXT(noGroupSelected, "**No group selected**");

// The components are red, green, blue and alpha; an alpha of 255 is fully opaque.
const QColor otherProcessBaseColour(240, 240, 240, 255);
const QColor otherProcessGreyColour(192, 192, 192, 255);
const QColor buildAlertColour(255, 0, 0, 255);
const QColor buildFinishedColour(48, 145, 41, 255);
const QColor errorStreamColour(176, 16, 16, 255);
const QColor outputStreamColour(32, 32, 32, 255);
const QColor inputLineColour(90, 120, 145, 255);

// Debian's Qt help viewer (qt5-assistant).
CORVETH_CONSTANT_TEXT(helpViewerProgram, "assistant");
CORVETH_CONSTANT_TEXT(helpDirectory, "help");
CORVETH_CONSTANT_TEXT(projectSearchShortcut, "Ctrl+K");
CORVETH_CONSTANT_TEXT(editorSettings, "editor");
CORVETH_CONSTANT_TEXT(fontsSettings, "fonts");
CORVETH_CONSTANT_TEXT(yesText, "Yes");
CORVETH_CONSTANT_TEXT(noText, "No");
CORVETH_CONSTANT_TEXT(profilerOutputSuffix, "-orq");
CORVETH_CONSTANT_TEXT(widestPercentage, "9999.0%");
// This is the Greek capital sigma, given by code point so that the source file's encoding does not
// matter.
const QChar summationSign(0x03A3);
const QString optionsDialogName = QObject::tr("Options");

} // namespace ActionIds
