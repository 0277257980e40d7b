#include "portal/findtoolimpl.h"

#include <QFile>
#include <QTextCodec>
#include <QTextStream>

FindToolImpl::FindToolImpl() : ObjectLooker(nullptr) {}

FindToolImpl::~FindToolImpl() = default;

void FindToolImpl::init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_)
{
    m_files = localPaths;
    m_text = exp;
    m_caseSensitivity = cs_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
    m_regularExpression = re_;
    m_position = 0;
    if (re_)
        m_expression = QRegExp(exp, m_caseSensitivity, QRegExp::RegExp);
    m_filesSearched = m_linesSearched = m_hits = 0;
    m_cancelled = false;
}

void FindToolImpl::start()
{
    m_filesSearched = m_linesSearched = m_hits = 0;
    m_cancelled = false;
    next();
}

void FindToolImpl::cancel()
{
    m_cancelled = true;
}

void FindToolImpl::next()
{
    if (m_position >= m_files.size() || m_cancelled) {
        emit finished(m_hits, m_linesSearched, m_filesSearched);
        return;
    }
    const QString path = m_files.at(m_position++);
    QFile file(path);
    int lines = 0;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setCodec(QTextCodec::codecForLocale());
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            ++lines;
            const bool match = m_regularExpression ? (m_expression.isValid() && m_expression.indexIn(line) >= 0)
                                                   : line.contains(m_text, m_caseSensitivity);
            if (match) {
                ++m_hits;
                emit hit(path, lines, line);
            }
        }
    }
    m_linesSearched += lines;
    ++m_filesSearched;
    emit progress(m_filesSearched, m_files.size());
    QMetaObject::invokeMethod(this, &FindToolImpl::next, Qt::QueuedConnection);
}

#include "moc_findtoolimpl.cpp"
