/*
 * Wraps an EvaluateController so that watched expressions can be logged and stored. Rows entering
 * the model are logged through its rowsInserted signal, while logModel() sends the values as one
 * event built from a model snapshot. Loading and saving work directly on the model, which holds
 * the expressions.
 */
#include "debugger/gui/variables/kyrevaluatecontroller.h"

#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/evaluationsfile.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/logdata.h"
#include "gui/offlinesupport.h"
#include "gui/variableofflinemap.h"

#include <QDomElement>

KyrEvaluateController::KyrEvaluateController(VariableModel *model, QObject *parent)
    : KyrVariableController(new EvaluateController(model, parent), model, parent),
      Saveable(QStringLiteral("Evaluations"), 1, true)
{
    model->setTaggedKeys(true);
    connect(model, &QAbstractItemModel::rowsInserted, this, &KyrEvaluateController::rowsInserted);
}

EvaluateController *KyrEvaluateController::evaluateController() const
{
    // The unchecked cast relies on the constructor, which hands the base class an
    // EvaluateController.
    return static_cast<EvaluateController *>(controller());
}

void KyrEvaluateController::rowsInserted(const QModelIndex &parent, int first, int last)
{
    // A valid parent means that children were added below an expression, which is no new
    // expression. Both bounds are inclusive: first 2 and last 4 log three messages.
    if (parent.isValid())
        return;
    for (int row = first; row <= last; ++row) {
        const QString expression = model()->index(row, 0).data(Qt::DisplayRole).toString();
        const LogMessage message(22, tr("Add Expression to Evaluate: %1").arg(expression));
        OfflineSupport::log(&message);
    }
}

void KyrEvaluateController::logModel()
{
    if (!takeLogTurn())
        return;
    QVariantMap snapshot = model()->snapshot();
    if (snapshot.isEmpty() || !mayLog())
        return;
    registerVariableOfflineMapType();
    for (auto entry = snapshot.begin(); entry != snapshot.end(); ++entry) {
        // Other names keep their snapshot value, as does a register whose path no longer leads to
        // a row. For the rest the value is replaced in place, which leaves the map's keys and this
        // iterator intact.
        if (!entry.key().startsWith(QLatin1Char('$')))
            continue;
        const QModelIndex found = model()->findByPath(entry.key());
        if (!found.isValid())
            continue;
        // The value tree goes last, behind the model's own log values.
        QVariantList values = model()->logEntry(entry.key());
        VariableOfflineMap tree;
        buildVariableOfflineMap(tree, *model()->item(found).variable(), variableOfflineMapDepth);
        values << QVariant::fromValue(tree);
        entry.value() = values;
    }
    const LogData event(LogData::Evaluate, QVariant(snapshot), ProcessSet());
    OfflineSupport::log(&event);
}

bool KyrEvaluateController::loadEvaluations(const QString &fileName, QString *errorString)
{
    return loadEvaluationsFile(model(), fileName, errorString);
}

bool KyrEvaluateController::saveEvaluations(const QString &fileName, QString *errorString)
{
    return saveEvaluationsFile(*model(), fileName, errorString);
}

bool KyrEvaluateController::load(const QDomElement &element, bool partial)
{
    Q_UNUSED(partial)
    return model()->loadItems(element);
}

void KyrEvaluateController::save(QXmlStreamWriter &writer, bool partial)
{
    Q_UNUSED(partial)
    model()->saveItems(&writer);
}
