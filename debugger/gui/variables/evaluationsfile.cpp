#include "debugger/gui/variables/evaluationsfile.h"

#include "debugger/gui/variables/variablemodel.h"
#include "libs/util/savefile.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace {

const QString evaluationsRoot = QStringLiteral("evaluations");

QString evaluationsTr(const char *text)
{
    return QCoreApplication::translate("EvaluationsFile", text);
}

void setEvaluationsError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

} // namespace

QByteArray evaluationsDocument(const VariableModel &model)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(evaluationsRoot);
    model.saveItems(&writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

bool saveEvaluationsFile(const VariableModel &model, const QString &path, QString *errorText)
{
    const QByteArray bytes = evaluationsDocument(model);
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    QString reason;
    if (!finishSavedFile(file.get(), bytes, &reason)) {
        setEvaluationsError(errorText, QStringLiteral("%1: %2").arg(path, reason));
        return false;
    }
    return true;
}

bool loadEvaluationsFile(VariableModel *model, const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setEvaluationsError(errorText, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QDomDocument document;
    QString parseError;
    if (!document.setContent(bytes, &parseError) || document.documentElement().tagName() != evaluationsRoot) {
        setEvaluationsError(errorText, evaluationsTr("%1 is not an evaluations file.").arg(QFileInfo(path).fileName()));
        return false;
    }
    return model->loadItems(document.documentElement());
}
