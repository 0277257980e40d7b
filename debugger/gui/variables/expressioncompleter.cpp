#include "debugger/gui/variables/expressioncompleter.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QPointer>

namespace {
QPointer<QAbstractItemModel> g_model;
}

void ExpressionCompleter::setModel(QAbstractItemModel *model)
{
    g_model = model;
}

QAbstractItemModel *ExpressionCompleter::model()
{
    return g_model.data();
}

QCompleter *ExpressionCompleter::create(QObject *parent)
{
    auto *completer = new QCompleter(g_model.data(), parent);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    return completer;
}
