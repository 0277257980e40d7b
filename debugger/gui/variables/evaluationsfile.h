#pragma once

// Evaluation files (".def"): the Evaluate window's expressions with their
// view settings, as an XML document whose root "evaluations" holds one
// "item" element per expression (VariableModel::saveItems/loadItems). The
// document is UTF-8 and says so in its declaration; a save is written whole
// or not at all.

#include <QString>

class VariableModel;

// The whole document of the model's top-level rows.
QByteArray evaluationsDocument(const VariableModel &model);
// False, with the reason in *errorText ("%1: %2", the file and the error),
// when the file cannot be written whole; an older file is then kept.
bool saveEvaluationsFile(const VariableModel &model, const QString &path, QString *errorText);
// False, the model unchanged and the reason in *errorText, when the file
// cannot be read or is no evaluations file.
bool loadEvaluationsFile(VariableModel *model, const QString &path, QString *errorText);
