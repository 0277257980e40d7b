#pragma once

// The Evaluate view's debugger controller: logs each added expression and
// the evaluated values (registers, "$" names, with their whole value tree),
// and keeps the expressions in session files (element "evaluations") and
// in evaluation files (evaluationsfile.h).

#include "config/saveable.h"
#include "debugger/gui/variables/kyrvariablecontroller.h"

class EvaluateController;

class KyrEvaluateController : public KyrVariableController, public Saveable
{
    Q_OBJECT

public:
    KyrEvaluateController(VariableModel *model, QObject *parent);

    EvaluateController *evaluateController() const;

    bool load(const QDomElement &element, bool partial) override;
    void save(QXmlStreamWriter &writer, bool partial) override;

public slots:
    void logModel() override;
    // False with the reason in *errorString when the file cannot be read or
    // is no evaluations file; the expressions are then unchanged.
    bool loadEvaluations(const QString &fileName, QString *errorString = nullptr);
    // False with the reason when the file cannot be written whole.
    bool saveEvaluations(const QString &fileName, QString *errorString = nullptr);
    void rowsInserted(const QModelIndex &parent, int first, int last);
};
