// The scene of the disassembly window: the window shows a canned listing of
// one x86-64 function, "sweep1d", as if the backend had answered a request
// for it. It needs no session and sends nothing.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/screenshots/screenshotimages.h"
#include "debugger/gui/screenshots/sweeplisting.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "gui/sourceviews/disassemblywindow.h"
#include "protocol/replies/disassemblyresponse.h"

#include <QCoreApplication>

#include <memory>

namespace {

// One instruction as gdb prints it: encoding (hexadecimal), mnemonic and
// operands, in address order from the function's first byte.
struct SweepInstruction {
    // Two hexadecimal digits for each byte, without separators. The byte count also decides where
    // the next row starts: "4889e5" is three bytes, so the following row lies three addresses
    // further on.
    const char *bytes;
    const char *name;
    // AT&T order, source before destination: "%rsp,%rbp" copies %rsp into %rbp. Branch targets and
    // the remarks after # are part of this text. Nothing computes them, so they have to be kept in
    // step with the row addresses by hand.
    const char *operands;
};

// Address of the first row and zero point of the row labels. The branch texts in the table are
// written for this value: 0x4005d8 goes with sweep1d+148 because 0x400544 plus 148 (0x94) is
// 0x4005d8. Another start would move the rows but leave those texts behind.
const quint64 kSweepStart = 0x400544;

// Rows hold no address of their own, so a row added, dropped or given another length shifts all
// rows below it. The jump texts count on these lengths: the rows before the first jmp add up to
// 110 bytes, which puts it at +110, and counting on to the first jg gives +148, the target that
// jmp names. The jg in turn names +106, the movslq just before the jmp. An edit between the start
// and such a target must change the operand text as well.
const SweepInstruction kSweepListing[] = {
    {"55", "push", "%rbp"},
    {"4889e5", "mov", "%rsp,%rbp"},
    {"4154", "push", "%r12"},
    {"53", "push", "%rbx"},
    {"4883ec18", "sub", "$0x18,%rsp"},
    {"48897d88", "mov", "%rdi,-0x78(%rbp)"},
    {"48897580", "mov", "%rsi,-0x80(%rbp)"},
    {"48899578ffffff", "mov", "%rdx,-0x88(%rbp)"},
    {"48898d70ffffff", "mov", "%rcx,-0x90(%rbp)"},
    {"4c898568ffffff", "mov", "%r8,-0x98(%rbp)"},
    {"4c898d60ffffff", "mov", "%r9,-0xa0(%rbp)"},
    {"488b4588", "mov", "-0x78(%rbp),%rax"},
    {"4801d0", "add", "%rdx,%rax"},
    {"8b00", "mov", "(%rax),%eax"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"488b4580", "mov", "-0x80(%rbp),%rax"},
    {"8b00", "mov", "(%rax),%eax"},
    {"8945e8", "mov", "%eax,-0x18(%rbp)"},
    {"8b45ec", "mov", "-0x14(%rbp),%eax"},
    {"85c0", "test", "%eax,%eax"},
    {"ba00000000", "mov", "$0x0,%edx"},
    {"83c001", "add", "$0x1,%eax"},
    {"89d0", "mov", "%edx,%eax"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"f20f1000", "movsd", "(%rax),%xmm0"},
    {"89c2", "mov", "%eax,%edx"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"4898", "cltq", ""},
    {"89c2", "mov", "%eax,%edx"},
    {"89c2", "mov", "%eax,%edx"},
    {"486345ec", "movslq", "-0x14(%rbp),%rax"},
    {"eb24", "jmp", "0x4005d8 <sweep1d+148>"},
    {"01c2", "add", "%eax,%edx"},
    {"8b45e8", "mov", "-0x18(%rbp),%eax"},
    {"89c2", "mov", "%eax,%edx"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"29c2", "sub", "%eax,%edx"},
    {"f7d8", "neg", "%eax"},
    {"0f94c0", "sete", "%al"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"4885c0", "test", "%rax,%rax"},
    {"29c2", "sub", "%eax,%edx"},
    {"4885c0", "test", "%rax,%rax"},
    {"7fd4", "jg", "0x4005ae <sweep1d+106>"},
    {"486345ec", "movslq", "-0x14(%rbp),%rax"},
    {"89c2", "mov", "%eax,%edx"},
    {"4863d2", "movslq", "%edx,%rdx"},
    {"488b4580", "mov", "-0x80(%rbp),%rax"},
    {"89c2", "mov", "%eax,%edx"},
    {"4889d0", "mov", "%rdx,%rax"},
    {"01c2", "add", "%eax,%edx"},
    {"4801d0", "add", "%rdx,%rax"},
    {"4889c2", "mov", "%rax,%rdx"},
    {"0f94c0", "sete", "%al"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"01c2", "add", "%eax,%edx"},
    {"f20f1045d8", "movsd", "-0x28(%rbp),%xmm0"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"4863d2", "movslq", "%edx,%rdx"},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"486345ec", "movslq", "-0x14(%rbp),%rax"},
    {"01c2", "add", "%eax,%edx"},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"90", "nop", ""},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"f20f1145d8", "movsd", "%xmm0,-0x28(%rbp)"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"83c001", "add", "$0x1,%eax"},
    {"7fbd", "jg", "0x4005fa <sweep1d+182>"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"660f28c8", "movapd", "%xmm0,%xmm1"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"f20f1145d8", "movsd", "%xmm0,-0x28(%rbp)"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"f20f1045d8", "movsd", "-0x28(%rbp),%xmm0"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"4898", "cltq", ""},
    {"74a0", "je", "0x40061e <sweep1d+218>"},
    {"0345e4", "add", "-0x1c(%rbp),%eax"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"f20f59c1", "mulsd", "%xmm1,%xmm0"},
    {"0fb6c0", "movzbl", "%al,%eax"},
    {"480fafc2", "imul", "%rdx,%rax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"4885c0", "test", "%rax,%rax"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"3b45e4", "cmp", "-0x1c(%rbp),%eax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"f20f100dec030000", "movsd", "0x3ec(%rip),%xmm1        # 0x400ac0 <_IO_stdin_used+8>"},
    {"f20f5cc1", "subsd", "%xmm1,%xmm0"},
    {"4889c2", "mov", "%rax,%rdx"},
    {"f20f59c1", "mulsd", "%xmm1,%xmm0"},
    {"3b45e4", "cmp", "-0x1c(%rbp),%eax"},
    {"89c2", "mov", "%eax,%edx"},
    {"29c2", "sub", "%eax,%edx"},
    {"4829d0", "sub", "%rdx,%rax"},
    {"f20f1045d8", "movsd", "-0x28(%rbp),%xmm0"},
    {"0345e4", "add", "-0x1c(%rbp),%eax"},
    {"488b00", "mov", "(%rax),%rax"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"f20f1000", "movsd", "(%rax),%xmm0"},
    {"83c001", "add", "$0x1,%eax"},
    {"480fafc2", "imul", "%rdx,%rax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"4829d0", "sub", "%rdx,%rax"},
    {"4801d0", "add", "%rdx,%rax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"85c0", "test", "%eax,%eax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"4889d0", "mov", "%rdx,%rax"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"83c001", "add", "$0x1,%eax"},
    {"4885c0", "test", "%rax,%rax"},
    {"f20f2ac0", "cvtsi2sd", "%eax,%xmm0"},
    {"4801d0", "add", "%rdx,%rax"},
    {"0f48c2", "cmovs", "%edx,%eax"},
    {"f20f58c1", "addsd", "%xmm1,%xmm0"},
    {"8345ec01", "addl", "$0x1,-0x14(%rbp)"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"01c2", "add", "%eax,%edx"},
    {"4801c2", "add", "%rax,%rdx"},
    {"29c2", "sub", "%eax,%edx"},
    {"83c001", "add", "$0x1,%eax"},
    {"488b4580", "mov", "-0x80(%rbp),%rax"},
    {"4829d0", "sub", "%rdx,%rax"},
    {"0fafc2", "imul", "%edx,%eax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"0f48c2", "cmovs", "%edx,%eax"},
    {"660f28c8", "movapd", "%xmm0,%xmm1"},
    {"f20f58c1", "addsd", "%xmm1,%xmm0"},
    {"c745ec00000000", "movl", "$0x0,-0x14(%rbp)"},
    {"7413", "je", "0x400788 <sweep1d+580>"},
    {"488b00", "mov", "(%rax),%rax"},
    {"83e801", "sub", "$0x1,%eax"},
    {"3b45e4", "cmp", "-0x1c(%rbp),%eax"},
    {"8b45ec", "mov", "-0x14(%rbp),%eax"},
    {"4801c2", "add", "%rax,%rdx"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"4885c0", "test", "%rax,%rax"},
    {"8b00", "mov", "(%rax),%eax"},
    {"660f28c8", "movapd", "%xmm0,%xmm1"},
    {"89c2", "mov", "%eax,%edx"},
    {"8345ec01", "addl", "$0x1,-0x14(%rbp)"},
    {"486345ec", "movslq", "-0x14(%rbp),%rax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"01c2", "add", "%eax,%edx"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"ebc9", "jmp", "0x400793 <sweep1d+591>"},
    {"4801c2", "add", "%rax,%rdx"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"4898", "cltq", ""},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"0f49c2", "cmovns", "%edx,%eax"},
    {"f20f5ec1", "divsd", "%xmm1,%xmm0"},
    {"f20f1005d5020000", "movsd", "0x2d5(%rip),%xmm0        # 0x400ac8 <_IO_stdin_used+16>"},
    {"f20f58c1", "addsd", "%xmm1,%xmm0"},
    {"f7d8", "neg", "%eax"},
    {"f20f59c1", "mulsd", "%xmm1,%xmm0"},
    {"0fb6c0", "movzbl", "%al,%eax"},
    {"4889c2", "mov", "%rax,%rdx"},
    {"8945e4", "mov", "%eax,-0x1c(%rbp)"},
    {"3b45e4", "cmp", "-0x1c(%rbp),%eax"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"480fafc2", "imul", "%rdx,%rax"},
    {"4898", "cltq", ""},
    {"488b4580", "mov", "-0x80(%rbp),%rax"},
    {"4801c2", "add", "%rax,%rdx"},
    {"488b9568ffffff", "mov", "-0x98(%rbp),%rdx"},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"f20f1100", "movsd", "%xmm0,(%rax)"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"8b45e8", "mov", "-0x18(%rbp),%eax"},
    {"4889c2", "mov", "%rax,%rdx"},
    {"4885c0", "test", "%rax,%rax"},
    {"488b4588", "mov", "-0x78(%rbp),%rax"},
    {"f7d8", "neg", "%eax"},
    {"486355e8", "movslq", "-0x18(%rbp),%rdx"},
    {"8945ec", "mov", "%eax,-0x14(%rbp)"},
    {"488d14c500000000", "lea", "0x0(,%rax,8),%rdx"},
    {"488b8578ffffff", "mov", "-0x88(%rbp),%rax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"90", "nop", ""},
    {"0faf45e0", "imul", "-0x20(%rbp),%eax"},
    {"488b8570ffffff", "mov", "-0x90(%rbp),%rax"},
    {"4863d0", "movslq", "%eax,%rdx"},
    {"4883c418", "add", "$0x18,%rsp"},
    {"5b", "pop", "%rbx"},
    {"415c", "pop", "%r12"},
    {"5d", "pop", "%rbp"},
    {"c3", "retq", ""},
};

} // namespace

// Turns the table into rows in one pass with a running address: each row takes the address reached
// so far, then its own decoded length moves the address on. It reads constants only and builds a
// new list at each call, so callers may change what they get.
QList<DisassemblyResponse::Instruction> SweepListing::instructions()
{
    QList<DisassemblyResponse::Instruction> rows;
    quint64 address = kSweepStart;
    for (const SweepInstruction &entry : kSweepListing) {
        DisassemblyResponse::Instruction row;
        row.address = address;
        // The offset is decimal and comes without the function's name: the row at 0x400548 reads
        // <+4>. The name reaches the window separately, through symbolChanged.
        row.symbol = QStringLiteral("<+%1>").arg(address - kSweepStart);
        // Decoded to raw bytes so that size() counts instruction bytes and not characters:
        // "4883ec18" has eight characters but four bytes. fromHex skips characters that are not
        // hexadecimal digits instead of failing, so a typing error shows as a shorter row and
        // shifted addresses, not as an error.
        row.bytes = QByteArray::fromHex(entry.bytes);
        row.name = QString::fromLatin1(entry.name);
        row.operands = QString::fromLatin1(entry.operands);
        // Has to follow the decoding and the storing of the row's own address. The first steps are
        // 0x400544 plus 1, then 0x400545 plus 3, then 0x400548 plus 2, which is 0x40054a. After
        // the last row the address stands just past the function and is not used again.
        address += quint64(row.bytes.size());
        rows.append(row);
    }
    return rows;
}

// Feeds the window by calling its methods directly: the name, then all rows at once, then show and
// grab. Window and actor are made for this scene and owned here, so they are destroyed even if a
// step throws. The main window is not asked for, hence no check for it.
void KyrScreenshots::disassembly()
{
    // The window goes before its actor.
    const auto actor = std::make_unique<DisassemblyActor>(nullptr);
    // The window gets a bare pointer while the scene keeps ownership of the actor. Locals are
    // destroyed in reverse order, so being declared second is what makes the window go first.
    const auto window = std::make_unique<DisassemblyWindow>(actor.get(), nullptr);
    // Must name the function that the table lists, since operands such as <sweep1d+148> spell the
    // name out.
    window->symbolChanged(QStringLiteral("sweep1d"));
    window->disassembly(SweepListing::instructions());
    window->show();
    // Showing a window leaves events pending, and they are handled here before the grab. The rows
    // were handed over before show(), so they are already there when these events run.
    QCoreApplication::processEvents();
    grabWidget(window.get(), QStringLiteral("kyr_disassembly_dialog.png"), false, ScreenshotImages::wholeWidget(),
               true);
}
