#pragma once

// The completer of every expression field of the variable views: one
// process-wide model of names (the Locals model) under all of them.

class QAbstractItemModel;
class QCompleter;
class QObject;

namespace ExpressionCompleter {
void setModel(QAbstractItemModel *model);
QAbstractItemModel *model();
// A case-sensitive completer over the model, sorted case-sensitively.
QCompleter *create(QObject *parent);
} // namespace ExpressionCompleter
