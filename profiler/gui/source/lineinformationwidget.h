#pragma once

// The dock that tells where the time of the source lines selected in the
// code viewer went. Its plain form names the selected lines and their file.

#include <QDockWidget>
#include <QPointer>

class ProfilerDataSelection;
class QLabel;

class LineInformationWidget : public QDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LineInformationWidget)

public:
    explicit LineInformationWidget(QWidget *mainWindow);
    ~LineInformationWidget() override;

    QString linesText() const;
    bool isRegionsNotIncludedMessageVisible() const;

public slots:
    void setProfile(ProfilerDataSelection *selection, bool allSamplesSelected);
    void setRegionsNotIncludedMessageVisible(bool visible);
    void setLines(const QString &debugPath, int firstLine, int lastLine);

private:
    QPointer<ProfilerDataSelection> m_selection;
    QLabel *m_lines = nullptr;
    QLabel *m_regionsNote = nullptr;
};
