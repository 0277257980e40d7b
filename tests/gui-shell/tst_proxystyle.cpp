/*
 * Runs once for each style that QStyleFactory can create and compares a ProxyStyle wrapped round
 * it with a plain instance of the same style. The fixed hints must come out alike on every base,
 * while the button margin must still match the plain style. Real check boxes and a button box then
 * show the effect on sizes, icons and button order.
 */
#include "gui/proxystyle.h"

#include "testmain.h"

#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyleFactory>

class TestProxyStyle : public QObject
{
    Q_OBJECT

private slots:
    void sameHintsOnEveryBaseStyle_data();
    void sameHintsOnEveryBaseStyle();
};

void TestProxyStyle::sameHintsOnEveryBaseStyle_data()
{
    QTest::addColumn<QString>("base");
    for (const QString &name : QStyleFactory::keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestProxyStyle::sameHintsOnEveryBaseStyle()
{
    QFETCH(QString, base);
    ProxyStyle style(QStyleFactory::create(base));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(base));
    QCOMPARE(style.styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus), 0);
    QCOMPARE(style.styleHint(QStyle::SH_DialogButtonLayout), int(QDialogButtonBox::KdeLayout));
    QCOMPARE(style.styleHint(QStyle::SH_MessageBox_TextInteractionFlags),
             int(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse));
    QCOMPARE(style.styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
    QCOMPARE(style.pixelMetric(QStyle::PM_ButtonMargin), plain->pixelMetric(QStyle::PM_ButtonMargin));

    QCheckBox bare;
    // setStyle() does not take ownership, so both styles are declared before the widgets and
    // outlive them.
    bare.setStyle(&style);
    QCheckBox bareUnder;
    bareUnder.setStyle(plain.get());
    // Only the box without text gains two pixels; the labelled pair below must agree in the whole
    // size hint.
    QCOMPARE(bare.sizeHint().width(), bareUnder.sizeHint().width() + 2);
    QCheckBox labelled(QStringLiteral("Label"));
    labelled.setStyle(&style);
    QCheckBox labelledUnder(QStringLiteral("Label"));
    labelledUnder.setStyle(plain.get());
    QCOMPARE(labelled.sizeHint(), labelledUnder.sizeHint());

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box.setStyle(&style);
    // A style set on a widget does not reach its children, so each button needs it as well.
    for (QPushButton *b : box.findChildren<QPushButton *>())
        b->setStyle(&style);
    QVERIFY(box.button(QDialogButtonBox::Ok)->icon().isNull());
    box.resize(300, 40);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // KDE order: OK before Cancel.
    QVERIFY(box.button(QDialogButtonBox::Ok)->x() < box.button(QDialogButtonBox::Cancel)->x());
}

CORVETH_TEST_MAIN(TestProxyStyle)
#include "tst_proxystyle.moc"
