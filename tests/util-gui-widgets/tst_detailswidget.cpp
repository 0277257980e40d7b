#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"

#include "tests/support/testmain.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

QLabel *summaryLabel(DetailsWidget &panel)
{
    return panel.findChild<DetailsWidgetLabel *>();
}

QCheckBox *checkBox(DetailsWidget &panel)
{
    return panel.findChild<QCheckBox *>();
}

DetailsButton *button(DetailsWidget &panel)
{
    return panel.findChild<DetailsButton *>();
}

QLabel *additionalLabel(DetailsWidget &panel)
{
    for (QLabel *label : panel.findChildren<QLabel *>()) {
        if (!qobject_cast<DetailsWidgetLabel *>(label))
            return label;
    }
    return nullptr;
}

} // namespace

class TestDetailsWidget : public QObject
{
    Q_OBJECT

private slots:
    void blend()
    {
        QCOMPARE(blendOnto(QColor(255, 255, 255, 40), QColor(100, 0, 200)), QColor(124, 40, 208));
        QCOMPARE(blendOnto(QColor(10, 20, 30, 255), QColor(1, 2, 3)), QColor(10, 20, 30));
        QCOMPARE(blendOnto(QColor(10, 20, 30, 0), QColor(1, 2, 3)).alpha(), 255);
    }

    void buttonCaptions()
    {
        DetailsButton b;
        QCOMPARE(b.detailButtonText(), QString("Details..."));
        QCOMPARE(b.sizeHint(), QSize(b.fontMetrics().horizontalAdvance("Details...") + 32, 22));
        b.setCheckable(true);
        QCOMPARE(b.detailButtonText(), QString("Details"));
        b.setDetailButtonText("Show", "Hide long");
        QCOMPARE(b.detailButtonText(), QString("Show..."));
        b.setChecked(true);
        QCOMPARE(b.detailButtonText(), QString("Hide long..."));
        QCOMPARE(b.sizeHint().width(), b.fontMetrics().horizontalAdvance("Hide long") + 32);
        b.setDetailButtonText(QString(), "E");
        b.setChecked(false);
        QCOMPARE(b.detailButtonText(), QString("..."));
    }

    void buttonCache()
    {
        DetailsButton b;
        b.resize(80, 22);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.grab();
        const int entries = b.cachedRenderings();
        QVERIFY(entries >= 1);
        b.grab();
        QCOMPARE(b.cachedRenderings(), entries);
        b.setEnabled(false);
        b.grab();
        QCOMPARE(b.cachedRenderings(), entries + 1);
    }

    void newPanel()
    {
        DetailsWidget panel;
        panel.show();
        QCOMPARE(panel.state(), DetailsWidget::Collapsed);
        QVERIFY(!panel.isChecked());
        QVERIFY(!checkBox(panel)->isVisible());
        QVERIFY(!additionalLabel(panel)->isVisible());
        QSignalSpy clicked(&panel, &DetailsWidget::detailsClicked);
        QSignalSpy expanded(&panel, &DetailsWidget::expanded);
        QTest::mouseClick(button(panel), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(expanded.count(), 0); // not checkable without a body

        panel.setAdditionalSummaryText("more");
        QVERIFY(additionalLabel(panel)->isVisible());
        panel.setState(DetailsWidget::NoSummary);
        QVERIFY(additionalLabel(panel)->isVisible());
        QVERIFY(!summaryLabel(panel)->isVisible());
        panel.setAdditionalSummaryText(QString());
        QVERIFY(!additionalLabel(panel)->isVisible());
    }

    void bodyAndButton()
    {
        DetailsWidget panel;
        panel.show();
        auto *body = new QLabel("body");
        panel.setWidget(body, -1);
        QCOMPARE(body->contentsMargins(), QMargins(6, 6, 6, 6));
        QVERIFY(!body->isVisible());
        QSignalSpy expanded(&panel, &DetailsWidget::expanded);
        QTest::mouseClick(button(panel), Qt::LeftButton);
        QCOMPARE(panel.state(), DetailsWidget::Expanded);
        QVERIFY(body->isVisible());
        QCOMPARE(expanded.count(), 1);

        // Summary-bar clicks toggle too.
        QTest::mouseClick(summaryLabel(panel), Qt::LeftButton);
        QCOMPARE(panel.state(), DetailsWidget::Collapsed);
        QVERIFY(!body->isVisible());

        // Into NoSummary from Expanded: the unchecked button collapses it.
        panel.setState(DetailsWidget::Expanded);
        expanded.clear();
        panel.setState(DetailsWidget::NoSummary);
        QCOMPARE(panel.state(), DetailsWidget::Collapsed);
        QCOMPARE(expanded.count(), 2);
        QCOMPARE(expanded.at(0).at(0).toBool(), false);

        // Disabling the button collapses an expanded panel.
        panel.setState(DetailsWidget::Expanded);
        expanded.clear();
        panel.setDetailButtonEnabled(false);
        QCOMPARE(panel.state(), DetailsWidget::Collapsed);
        QCOMPARE(expanded.count(), 1);
        panel.setDetailButtonEnabled(true);

        QPointer<QLabel> old(body);
        panel.setWidget(nullptr);
        QVERIFY(!old);
        QVERIFY(!button(panel)->isCheckable());
        auto *flush = new QLabel("flush");
        panel.setWidget(flush, 0);
        QCOMPARE(flush->contentsMargins(), QMargins());
    }

    void checkBoxGatesBody()
    {
        DetailsWidget panel;
        auto *tool = new QLabel("tool");
        panel.setToolWidget(tool);
        auto *body = new QLabel("body");
        panel.setWidget(body);
        panel.setUseCheckBox(true);
        panel.show();
        QVERIFY(checkBox(panel)->isVisible());
        panel.setState(DetailsWidget::Expanded);
        QVERIFY(!body->isVisible());
        QVERIFY(!panel.detailButtonEnabled());
        QVERIFY(!tool->isEnabled());

        QSignalSpy checkedSpy(&panel, &DetailsWidget::checked);
        // A release on the summary label toggles the check box, which opens
        // the body.
        panel.setState(DetailsWidget::Collapsed);
        QTest::mouseClick(summaryLabel(panel), Qt::LeftButton);
        QVERIFY(panel.isChecked());
        QCOMPARE(checkedSpy.count(), 1);
        QCOMPARE(panel.state(), DetailsWidget::Expanded);
        QVERIFY(body->isVisible());
        QVERIFY(tool->isEnabled());
        panel.setChecked(false);
        QCOMPARE(panel.state(), DetailsWidget::Collapsed);
        QVERIFY(!body->isVisible());

        panel.setUseCheckBox(false);
        QVERIFY(!checkBox(panel)->isVisible());
        QVERIFY(!panel.isChecked());
    }

    void linksAndVisibleFlag()
    {
        DetailsWidget panel;
        panel.setSummaryText("<a href=\"go\">go</a> plain text here");
        panel.resize(300, 60);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy links(&panel, &DetailsWidget::linkActivated);
        QSignalSpy clicked(&panel, &DetailsWidget::detailsClicked);
        QLabel *label = summaryLabel(panel);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(label->width() - 5, label->height() / 2));
        QCOMPARE(links.count(), 0);
        QCOMPARE(clicked.count(), 1); // a click on the bar, not on the link

        panel.setDetailButtonVisible(false);
        QVERIFY(button(panel)->isVisible()); // until the next update
        panel.setSummaryText("again");
        QVERIFY(!button(panel)->isVisible());

        const QString shot = qEnvironmentVariable("CORVETH_SCREENSHOT_DIR");
        if (!shot.isEmpty()) {
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            auto *a = new DetailsWidget;
            a->setSummaryText("<b>Application:</b> /home/user/prog");
            a->setWidget(new QLabel("Arguments: -n 4\nWorking directory: /tmp"));
            a->setState(DetailsWidget::Expanded);
            auto *b = new DetailsWidget;
            b->setSummaryText("Submit to queue");
            b->setUseCheckBox(true);
            b->setWidget(new QLabel("Queue settings"));
            layout->addWidget(a);
            layout->addWidget(b);
            layout->addStretch();
            window.resize(360, 200);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.grab().save(shot + "/detailswidget.png");
        }
    }
};

CORVETH_TEST_MAIN(TestDetailsWidget)
#include "tst_detailswidget.moc"
