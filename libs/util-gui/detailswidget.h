#pragma once

// A collapsible panel around a group of settings: a summary bar (optional
// check box, summary text with links, optional tool widget, details toggle
// button), an optional line of additional text and an optional body. The
// check box, when in use, gates the body. The panel paints its own rounded,
// lightly shaded background.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QLabel>
#include <QWidget>

#include <memory>

class DetailsWidgetPrivate;

class KYR_UTIL_GUI_EXPORT DetailsWidgetLabel : public QLabel
{
    Q_OBJECT

public:
    explicit DetailsWidgetLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void labelBackgroundClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void on_linkActivated();

private:
    bool m_linkActivated = false;
};

class KYR_UTIL_GUI_EXPORT DetailsWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString summaryText READ summaryText WRITE setSummaryText)
    Q_PROPERTY(QString additionalSummaryText READ additionalSummaryText WRITE setAdditionalSummaryText)
    Q_PROPERTY(bool useCheckBox READ useCheckBox WRITE setUseCheckBox)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(State state READ state WRITE setState)

public:
    enum State { Expanded = 0, Collapsed = 1, NoSummary = 2 };
    Q_ENUM(State)

    explicit DetailsWidget(QWidget *parent = nullptr);
    ~DetailsWidget() override;

    QString summaryText() const;
    void setSummaryText(const QString &text);
    QString additionalSummaryText() const;
    void setAdditionalSummaryText(const QString &text);
    void setSummaryToolTip(const QString &toolTip);
    void setSummaryFontBold(bool bold);

    bool useCheckBox() const;
    void setUseCheckBox(bool use);
    bool isChecked() const;
    bool checkBoxEnabled() const;
    void setCheckBoxEnabled(bool enabled);
    void setIcon(const QIcon &icon);

    void setDetailButtonText(const QString &collapsed, const QString &expanded);
    void setDetailButtonText(const QString &caption);
    bool detailButtonEnabled() const;
    void setDetailButtonEnabled(bool enabled);
    bool detailButtonVisible() const;
    void setDetailButtonVisible(bool visible);
    bool toggleDetailsOnSummaryBarClicks() const;
    void setToggleDetailsOnSummaryBarClicks(bool toggle);

    QWidget *toolWidget() const;
    void setToolWidget(QWidget *widget);
    QWidget *widget() const;
    void setWidget(QWidget *widget, int margin = -1);

    State state() const;
    void setState(State state);

public slots:
    void setChecked(bool checked);

signals:
    void checked(bool checked);
    void expanded(bool expanded);
    void linkActivated(const QString &link);
    void detailsClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void setExpanded(bool expanded);
    void summaryCheckBoxToggled(bool on);
    void on_labelBackgroundClicked();

private:
    friend class DetailsWidgetPrivate;
    std::unique_ptr<DetailsWidgetPrivate> d;
};
