#pragma once

// One error or warning about one metric of a profile: the metric, a numeric
// error id, a message and the ranks on which it occurred. Records of the
// same metric and error id from different processes combine by uniting
// their ranks. Read and written as the "metric_error" element.

#include "common/processset.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

class MetricError
{
public:
    enum ErrorType : quint8 {
        MORVANE_METRIC_ERROR = 0,
        METRIC_ERROR = 1,
        MORVANE_METRIC_WARNING = 2,
        METRIC_WARNING = 3,
    };

    // errorId and errorType are left to the caller or to readXml().
    MetricError() = default;
    MetricError(const QString &metricId, int errorId, const QString &message, const ProcessSet &ranks,
                ErrorType type);
    MetricError(const QString &metricId, int errorId, const QString &message, int rank, ErrorType type);

    QString metricId() const { return m_metricId; }
    int errorId() const { return m_errorId; }
    QString message() const { return m_message; }
    ProcessSet rankList() const { return m_rankList; }
    ErrorType errorType() const { return m_errorType; }

    void setErrorId(int errorId) { m_errorId = errorId; }
    void setErrorType(ErrorType type) { m_errorType = type; }
    void setMessage(const QString &message) { m_message = message; }
    void addRank(int rank) { m_rankList.add(rank); }
    void addRanks(const MetricError &other) { m_rankList.unite(other.m_rankList); }

    // "metric_error" for both errors, "morvane_metric_warning",
    // "metric_warning". Raises Exception 21024 for any other value.
    static QString errorTypeToString(ErrorType type);
    // The reverse, with "morvane_metric_error" for type 0 and the empty text
    // for METRIC_ERROR. Raises Exception 21024 for any other text (compared
    // exactly).
    static ErrorType stringToErrorType(const QString &text);

    // False without a message on an element of another name; false with
    // the text of the 21024 exception on an unknown "error_type".
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_metricId;
    int m_errorId = 0;
    QString m_message;
    ProcessSet m_rankList;
    ErrorType m_errorType = METRIC_ERROR;
};
