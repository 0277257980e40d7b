#pragma once

#include <QChar>
#include <QString>
// QColor is used only through its inline constructors here, so this header
// needs the Gui headers but not the Gui library.
#include <QtGui/qcolor.h>

// Constant texts, colours and characters of the views.
namespace ActionIds {

// Keys of the context-menu entries of the variable views.
extern const QString editValue;                  // "EditValue"
extern const QString editType;                   // "EditType"
extern const QString copyExpression;             // "CopyExpression"
extern const QString copyValue;                  // "CopyValue"
extern const QString viewAs;                     // "ViewAs"
extern const QString separator;                  // "Separator"
extern const QString addWatchpoint;              // "AddWatchpoint"
extern const QString viewArray;                  // "ViewArray"
extern const QString compareAcrossProcesses;     // "CompareAcrossProcesses"
extern const QString compareAcrossThreads;       // "CompareAcrossThreads"
extern const QString viewPointerDetails;         // "ViewPointerDetails"
extern const QString findVariableInFiles;        // "FindVariableInFiles"
extern const QString sortMembersAlphabetically;  // "SortMembersAlphabetically"
extern const QString addToEvaluations;           // "AddToEvaluations"
extern const QString addExpression;              // "AddExpression"
extern const QString editExpression;             // "EditExpression"
extern const QString getAddress;                 // "GetAddress"
extern const QString dereferencePointer;         // "DereferencePointer"
extern const QString deleteEntry;                // "Delete"
extern const QString deleteAll;                  // "DeleteAll"
extern const QString loadEvaluations;            // "LoadEvaluations"
extern const QString saveEvaluations;            // "SaveEvaluations"
extern const QString showControlFlowVariables;   // "show variables from control flow statements"

// Name of the pseudo-variable holding a function's return value.
extern const QString returnValueName;            // "<return value>"

// MIME types of drag and drop.
extern const QString textVariableMimeType;        // "application/vnd.text.variable"
extern const QString persistentVariableMimeType;  // "application/vnd.persistentdata.variable"
extern const QString processListMimeType;         // "text/vnd.kyr-process-list"

// Keys of the notice banners of the code views.
extern const QString fileNewerThanBinary;         // "file-newer-than-binary"
extern const QString fileEditedKey;               // "file-edited-key"
extern const QString cantShowUncommittedChanges;  // "cant-show-uncommitted-changes"

// Code views.
extern const QString unknownLocation;             // "??"
extern const QString invalidAddress;              // "0xffffffffffffffff"
extern const QString allOfTheAbove;               // tr("All of the above")
extern const QString codeViewerReadOnly;          // tr("Code viewer is read only")

// Stepping buttons of the process-group dock (translated).
extern const QString stepInto;                    // "Step Into"
extern const QString stepOver;                    // "Step Over"
extern const QString nextInstruction;             // "Next Instruction"
extern const QString stepInstruction;             // "Step Instruction"

// Group name of the process-group menu when no group is under it.
extern const QString noGroupSelected;             // "**No group selected**"

// Colours of the code, build-output and program-output views.
extern const QColor otherProcessBaseColour;       // (240, 240, 240, 255)
extern const QColor otherProcessGreyColour;       // (192, 192, 192, 255)
extern const QColor buildAlertColour;             // (255, 0, 0, 255)
extern const QColor buildFinishedColour;          // (48, 145, 41, 255)
extern const QColor errorStreamColour;            // (176, 16, 16, 255)
extern const QColor outputStreamColour;           // (32, 32, 32, 255)
extern const QColor inputLineColour;              // (90, 120, 145, 255)

// Main window, run dialog and profiler.
extern const QString helpViewerProgram;           // "assistant"
extern const QString helpDirectory;               // "help"
extern const QString projectSearchShortcut;       // "Ctrl+K"
extern const QString editorSettings;              // "editor"
extern const QString fontsSettings;               // "fonts"
extern const QString yesText;                     // "Yes" (never translated)
extern const QString noText;                      // "No" (never translated)
extern const QString profilerOutputSuffix;        // "-orq"
extern const QString widestPercentage;            // "9999.0%"
extern const QChar summationSign;                 // U+03A3
extern const QString optionsDialogName;           // tr("Options")

} // namespace ActionIds
