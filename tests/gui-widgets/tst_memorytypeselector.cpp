// The memory type chooser: the "get memory types" request it sends to all
// processes, the list it builds from the merged answer (host first, then
// by text), the selection kept across answers, and the signal only a
// user's choice emits.

#include "modelsession.h"

#include "gui/memorytypeselectorwidget.h"
#include "protocol/replies/memorytypesresponse.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds an answer by hand, with the types in the order given, so that a test can pass them
// unsorted. An empty list makes an answer that names no type.
MemoryTypesResponse memoryTypesReply(const QList<MemoryType> &types)
{
    MemoryTypesResponse reply;
    for (const MemoryType &type : types)
        reply.addMemoryType(type);
    return reply;
}

} // namespace

// Answers reach the widget in two ways: through a session, where the constructor sends the request
// and the scripted side replies, or by calling populateMemoryTypes directly. The direct way needs
// no session and takes effect at once.
class TestMemoryTypeSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void theFormBeforeAnyAnswer()
    {
        MemoryTypeSelectorWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("MemoryTypeSelectorWidget"));
        QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Allocations from:"));
        auto *combo = widget.findChild<QComboBox *>(QStringLiteral("combo"));
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("Fetching devices..."));
        // The placeholder entry stands for no memory type: the list of names is empty, and the
        // current type falls back to the host.
        QCOMPARE(widget.currentMemoryType().kind(), int(MemoryType::Host));
        QVERIFY(widget.memoryTypeNames().isEmpty());
    }

    void asksAllProcessesAndShowsTheMergedAnswer()
    {
        ModelSession session(2);
        // Scripted before the widget exists, because its constructor already sends the request.
        session.far->answer(QStringLiteral("get memory types"), QStringLiteral("memory-devices.xml"));
        MemoryTypeSelectorWidget widget;
        QCOMPARE(session.describeLast(), QStringLiteral("get memory types debugger 0-1 yes: "));
        // The answer comes later than the request, so the names are polled until they match.
        QTRY_COMPARE(widget.memoryTypeNames(), (QStringList{"Host", "GPU 0", "GPU 1", "GPU 10", "PMDK"}));
    }

    void listsAndSelection()
    {
        MemoryTypeSelectorWidget widget;
        QSignalSpy changed(&widget, &MemoryTypeSelectorWidget::memoryTypeChanged);
        MemoryTypesResponse none = memoryTypesReply({});
        widget.populateMemoryTypes(nullptr, &none);
        QCOMPARE(widget.memoryTypeNames(), QStringList{"Host"});

        // The first number is the kind, 1 for GPU and 2 for persistent memory, and the second the
        // device. Sorting by text puts "GPU 10" before "GPU 2".
        MemoryTypesResponse gpus = memoryTypesReply({MemoryType(1, 2), MemoryType(1, 1), MemoryType(1, 10)});
        widget.populateMemoryTypes(nullptr, &gpus);
        QCOMPARE(widget.memoryTypeNames(), (QStringList{"Host", "GPU 1", "GPU 10", "GPU 2"}));
        // Names match by exact case; an unknown one leaves the selection alone and emits nothing.
        widget.setCurrentMemoryTypeName(QStringLiteral("gpu 1"));
        QCOMPARE(widget.currentMemoryType().kind(), int(MemoryType::Host));
        QCOMPARE(changed.count(), 0);
        widget.setCurrentMemoryTypeName(QStringLiteral("GPU 1"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(widget.currentMemoryType().device(), 1);

        // GPU 0 pushes GPU 1 from row 1 to row 2. The selection follows the type and not the row,
        // and no signal is emitted.
        MemoryTypesResponse more = memoryTypesReply({MemoryType(1, 1), MemoryType(1, 0), MemoryType(2, 0)});
        widget.populateMemoryTypes(nullptr, &more);
        QCOMPARE(widget.memoryTypeNames(), (QStringList{"Host", "GPU 0", "GPU 1", "PMDK"}));
        QCOMPARE(widget.currentMemoryType().kind(), int(MemoryType::Gpu));
        QCOMPARE(widget.currentMemoryType().device(), 1);

        // The selected GPU is missing now, so the selection falls back to the host, again without
        // a signal: the count stays at 1.
        MemoryTypesResponse without = memoryTypesReply({MemoryType(2, 0)});
        widget.populateMemoryTypes(nullptr, &without);
        QCOMPARE(widget.currentMemoryType().kind(), int(MemoryType::Host));
        QCOMPARE(changed.count(), 1);

        // Acts on the combo box itself, as a user's choice would. The rows are now Host and PMDK,
        // so index 1 is persistent memory.
        widget.findChild<QComboBox *>(QStringLiteral("combo"))->setCurrentIndex(1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(widget.currentMemoryType().kind(), int(MemoryType::PersistentMemory));
    }
};

CORVETH_TEST_MAIN(TestMemoryTypeSelector)
#include "tst_memorytypeselector.moc"
