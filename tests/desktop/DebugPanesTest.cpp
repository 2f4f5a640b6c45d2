// The debugger's panes over a machine without firmware: the texts the registers pane
// shows, the writes its edits make, the red marks of values changed between stops, and
// the debug view's rows, scrolling and size.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/Debugger.h"
#include "desktop/DebugView.h"
#include "desktop/DebugViewModel.h"
#include "desktop/EditTableModel.h"
#include "desktop/RegistersPane.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane {
namespace {

using test::kBareCode;
using test::LoadWords;

// Counts a signal's emissions from now on.
template <typename Sender, typename Signal>
std::shared_ptr<int> Count(Sender* sender, Signal signal)
{
    // The counter is shared with the lambda's copy, so it stays valid as long as the connection
    // exists, even after the caller drops it.
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, [count] { ++*count; });
    return count;
}

class DebugPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The machine is prepared before the debugger attaches, so the debugger sees it in its
        // prepared state.
        test::PrepareBareMachine(m_board);
        m_debugger.Attach(&m_board);
    }

    CCpu& Cpu() { return m_board.Cpu(); }

    // m_board is declared before m_debugger, so the debugger is destroyed while the board it
    // points to still exists.
    CMotherboard m_board;
    CDebugger m_debugger;
};

// Which table of the pane a cell is in.
enum class Table { Cpu, System, Dump };

// Dump breaks out of the switch into the final return, so every path of the function returns a
// table.
CEditTableModel& TableOf(CRegistersPane& pane, Table table)
{
    switch (table) {
    case Table::Cpu:
        return pane.CpuRegisters();
    case Table::System:
        return pane.SystemRegisters();
    case Table::Dump:
        break;
    }
    return pane.Dump();
}

TEST_F(DebugPanesTest, CellsShowTheMachine)
{
    struct Case {
        const char* what;
        std::function<void(CMotherboard&, CDebugger&)> set;
        Table table;
        int row;
        int column;
        const char* text;
    };
    // PSW 000011 sets bits 0 and 3, which gives "CN". 000237 sets bits 0–4 and bit 7, which gives
    // all six letters. Dump rows hold four words, so row 3 starts at 01000 + 3×010 = 01030.
    // Columns 5–8 show the characters of words 1–4.
    const std::vector<Case> cases = {
        {"PSW as letters", [](CMotherboard& m, CDebugger&) { m.SetPSW(000011); }, Table::Cpu, 0, 8, "CN"},
        {"no flags", [](CMotherboard& m, CDebugger&) { m.SetPSW(0); }, Table::Cpu, 0, 8, ""},
        {"all flags", [](CMotherboard& m, CDebugger&) { m.SetPSW(000237); }, Table::Cpu, 0, 8, "CVZNTP"},
        {"SP without leading zeros", [](CMotherboard& m, CDebugger&) { m.Cpu().SetReg(6, 0700); }, Table::Cpu, 0, 6,
         "700"},
        {"scroll register", [](CMotherboard& m, CDebugger&) { m.WriteWord(0177664, 01330); }, Table::System, 0, 2,
         "1330"},
        {"dump word", [](CMotherboard& m, CDebugger&) { m.PokeWord(01000, 040501); }, Table::Dump, 0, 1, "40501"},
        {"its characters", [](CMotherboard& m, CDebugger&) { m.PokeWord(01000, 040501); }, Table::Dump, 0, 5, "A A"},
        {"a control character", [](CMotherboard& m, CDebugger&) { m.PokeWord(01002, 000101); }, Table::Dump, 0, 6,
         "A ..."},
        {"a byte from 0200 up", [](CMotherboard& m, CDebugger&) { m.PokeWord(01004, 0140501); }, Table::Dump, 0, 7,
         "A ..."},
        {"the fourth word of row 2", [](CMotherboard& m, CDebugger&) { m.PokeWord(01026, 7); }, Table::Dump, 2, 4,
         "7"},
        {"row address", [](CMotherboard&, CDebugger&) {}, Table::Dump, 3, 0, "1030"},
        {"wrap: row 0 at 177770", [](CMotherboard&, CDebugger& d) { d.SetDumpAddress(0177770); }, Table::Dump, 0, 0,
         "177770"},
        {"wrap: row 1 at 0", [](CMotherboard&, CDebugger& d) { d.SetDumpAddress(0177770); }, Table::Dump, 1, 0, "0"},
        {"wrap: the words after 177776", [](CMotherboard& m, CDebugger& d) {
             d.SetDumpAddress(0177770);
             m.PokeWord(0, 012345);
         },
         Table::Dump, 1, 1, "12345"},
        {"odd dump address made even", [](CMotherboard&, CDebugger& d) { d.SetDumpAddress(02001); }, Table::Dump, 0, 0,
         "2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The debugger is shared by every case and some cases move the dump, so each case starts
        // from the initial address.
        m_debugger.SetDumpAddress(CDebugger::kInitialDumpAddress);
        c.set(m_board, m_debugger);
        // The pane is built after the machine is set, so Show(true) reads the case's values.
        CRegistersPane pane(m_debugger);
        pane.Show(true);
        EXPECT_EQ(TableOf(pane, c.table).Text(c.row, c.column).toStdString(), c.text);
    }
}

TEST_F(DebugPanesTest, EditsAreWrittenToTheMachine)
{
    struct Case {
        const char* what;
        Table table;
        int row;
        int column;
        const char* typed;
        std::function<uint16_t(CMotherboard&)> read;
        uint16_t value;
    };
    // Worked PSW edits: "zc" gives Z 4 + C 1 = 5, and "pXn" gives P 0200 + N 010 = 0210 with X
    // ignored. Dump row 1, word 2 is 01000 + 010 + 2 = 01012.
    const std::vector<Case> cases = {
        {"R0", Table::Cpu, 0, 0, "1234", [](CMotherboard& m) { return m.Cpu().GetReg(0); }, 01234},
        {"PSW letters in either case", Table::Cpu, 0, 8, "zc", [](CMotherboard& m) { return m.GetPSW(); }, 000005},
        {"PSW ignores other letters", Table::Cpu, 0, 8, "pXn", [](CMotherboard& m) { return m.GetPSW(); }, 000210},
        {"digits are not checked", Table::Cpu, 0, 3, "9", [](CMotherboard& m) { return m.Cpu().GetReg(3); }, 9},
        {"empty text", Table::Cpu, 0, 1, "", [](CMotherboard& m) { return m.Cpu().GetReg(1); }, 0},
        {"scroll register", Table::System, 0, 2, "1330", [](CMotherboard& m) { return m.PeekWord(0177664); }, 01330},
        {"dump row 1, word 2", Table::Dump, 1, 2, "777", [](CMotherboard& m) { return m.PeekWord(01012); }, 0777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // R1 is preset to a non-zero value, so the empty-text case shows that a write of 0 really
        // happens.
        m_board.Cpu().SetReg(1, 0111);
        CRegistersPane pane(m_debugger);
        pane.Show(true);
        CEditTableModel& table = TableOf(pane, c.table);
        const auto edited = Count(&pane, &CRegistersPane::Edited);
        EXPECT_TRUE(table.setData(table.index(c.row, c.column), QString::fromLatin1(c.typed)));
        // Each accepted setData emits Edited exactly once.
        EXPECT_EQ(*edited, 1);
        EXPECT_EQ(test::Oct(c.read(m_board)), test::Oct(c.value));
    }
}

TEST_F(DebugPanesTest, LabelsAndCharactersAreNotEditable)
{
    CRegistersPane pane(m_debugger);
    CEditTableModel& dump = pane.Dump();
    const uint16_t before = m_board.PeekWord(01000);
    // Column 0 is the address and columns 5–8 are characters; neither can be set, and the word at
    // 01000 stays as it was.
    for (const int column : {0, 5, 6, 7, 8}) {
        EXPECT_FALSE(dump.flags(dump.index(0, column)) & Qt::ItemIsEditable) << column;
        EXPECT_FALSE(dump.setData(dump.index(0, column), QStringLiteral("1")));
    }
    // Row 63 is editable, which shows the dump has at least 64 rows.
    EXPECT_TRUE(dump.flags(dump.index(63, 4)) & Qt::ItemIsEditable);
    EXPECT_EQ(m_board.PeekWord(01000), before);
}

TEST_F(DebugPanesTest, RefreshingWritesNothing)
{
    CRegistersPane pane(m_debugger);
    const auto edited = Count(&pane, &CRegistersPane::Edited);
    const auto cpu = Count(&pane.CpuRegisters(), &CEditTableModel::CellEdited);
    const auto system = Count(&pane.SystemRegisters(), &CEditTableModel::CellEdited);
    const auto dump = Count(&pane.Dump(), &CEditTableModel::CellEdited);
    m_board.PokeWord(01000, 5);
    Cpu().SetReg(0, 7);
    pane.Show(true);
    pane.Show(false);
    // Redrawing with either argument must emit no edit signal from the pane or its tables and must
    // write nothing back.
    EXPECT_EQ(*edited + *cpu + *system + *dump, 0);
    EXPECT_EQ(m_board.PeekWord(01000), 5);
    EXPECT_EQ(Cpu().GetReg(0), 7);
}

// Show(true) compares with the previous stop and becomes the new baseline. Show(false) redraws but
// compares with the same baseline, as the edit below shows. The word at 01010 is dump row 1, word
// 1. Its characters do not change, because the bytes 4 and 0 are both control characters and show
// the same as before.
TEST_F(DebugPanesTest, ValuesChangedSinceThePreviousStopAreRed)
{
    CRegistersPane pane(m_debugger);
    CEditTableModel& cpu = pane.CpuRegisters();
    pane.Show(true);
    Cpu().SetReg(1, 0123);
    m_board.PokeWord(01010, 4);
    pane.Show(true);
    EXPECT_TRUE(cpu.IsChanged(0, 1));
    EXPECT_FALSE(cpu.IsChanged(0, 0));
    EXPECT_TRUE(pane.Dump().IsChanged(1, 1));
    EXPECT_FALSE(pane.Dump().IsChanged(1, 5)) << "a control character shows as before";
    EXPECT_EQ(cpu.data(cpu.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(cpu.data(cpu.index(0, 0), Qt::ForegroundRole).isValid());

    // An edit between stops keeps comparing with the previous stop.
    cpu.setData(cpu.index(0, 2), QStringLiteral("5"));
    pane.Show(false);
    EXPECT_TRUE(cpu.IsChanged(0, 1));
    EXPECT_TRUE(cpu.IsChanged(0, 2));

    // The next stop without changes clears every mark.
    pane.Show(true);
    EXPECT_FALSE(cpu.IsChanged(0, 1));
    EXPECT_FALSE(cpu.IsChanged(0, 2));

    // A dump moved elsewhere starts without marks.
    m_debugger.SetDumpAddress(04000);
    m_board.PokeWord(04000, 1);
    pane.Show(false);
    EXPECT_FALSE(pane.Dump().IsChanged(0, 1));
}

// The debug view's rows by instruction length, its ends scrolling the code, its size.
class DebugViewTest : public DebugPanesTest {
protected:
    void SetUp() override
    {
        DebugPanesTest::SetUp();
        // JSR PC,@#2000 (two words) at 1000, then NOPs.
        LoadWords(m_board, kBareCode, {004737, 002000});
        m_debugger.SetTopAddress(kBareCode);
        // The size is set before showing because the row count follows the view's height.
        m_view.resize(400, 200);
        m_view.show();
        m_view.Refresh();
    }

    void Press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key at once, so the checks right after it see the result.
        QApplication::sendEvent(&m_view, &event);
    }
    void Select(int row)
    {
        m_view.setCurrentIndex(m_view.model()->index(row, CDebugViewModel::kAddress));
    }
    QString Cell(int row, int column) { return m_view.model()->index(row, column).data().toString(); }

    CDebugView m_view{m_debugger};
};

TEST_F(DebugViewTest, RowsFollowInstructionLengths)
{
    EXPECT_EQ(Cell(0, CDebugViewModel::kAddress), "1000");
    EXPECT_EQ(Cell(0, CDebugViewModel::kCommand), "JSR");
    EXPECT_EQ(Cell(0, CDebugViewModel::kArguments), "PC,@#2000");
    EXPECT_EQ(Cell(1, CDebugViewModel::kAddress), "1004");
    EXPECT_EQ(Cell(1, CDebugViewModel::kCommand), "NOP");
    EXPECT_EQ(Cell(1, CDebugViewModel::kComments), "");
    EXPECT_EQ(Cell(2, CDebugViewModel::kAddress), "1006");
}

TEST_F(DebugViewTest, MarkersShowBreakpointsAndTheCurrentInstruction)
{
    Cpu().SetReg(CCpu::kPC, 01004);
    m_debugger.AddBreakpoint(01004);
    m_debugger.AddBreakpoint(01006);
    m_view.Refresh();
    const auto marker = [this](int row) { return m_view.model()->index(row, 0).data(Qt::DecorationRole); };
    EXPECT_FALSE(marker(0).isValid());
    ASSERT_TRUE(marker(1).isValid());
    ASSERT_TRUE(marker(2).isValid());
    // Row 1 holds both the PC and a breakpoint while row 2 has only a breakpoint, so their icons
    // must differ.
    EXPECT_NE(marker(1).value<QPixmap>().toImage(), marker(2).value<QPixmap>().toImage());
}

TEST_F(DebugViewTest, UpAndDownAtTheEndsScrollTheCode)
{
    Select(0);
    Press(Qt::Key_Up);  // one word back, into the middle of an instruction if need be
    EXPECT_EQ(m_debugger.GetTopAddress(), 0776);
    EXPECT_EQ(m_view.currentIndex().row(), 0);
    EXPECT_EQ(Cell(0, CDebugViewModel::kAddress), "776");
    Press(Qt::Key_Down);  // inside the rows: the selection moves
    EXPECT_EQ(m_view.currentIndex().row(), 1);
    EXPECT_EQ(m_debugger.GetTopAddress(), 0776);

    m_debugger.SetTopAddress(kBareCode);
    m_view.Refresh();
    const int last = m_view.model()->rowCount() - 1;
    Select(last);
    Press(Qt::Key_Down);  // forward by the first row's two-word instruction
    // The top moves from 01000 by the JSR's four bytes to 01004, and the selection stays on the
    // last row.
    EXPECT_EQ(m_debugger.GetTopAddress(), 01004);
    EXPECT_EQ(m_view.currentIndex().row(), last);
    EXPECT_EQ(m_debugger.GetSelectedRow(), last);
}

TEST_F(DebugViewTest, RowsFitTheHeightAndKeepTheSelection)
{
    const int rows = m_view.model()->rowCount();
    EXPECT_GT(rows, 1);
    // The debugger's row count follows the view, and it still does after the resize below.
    EXPECT_EQ(m_debugger.GetRowCount(), rows);
    Select(2);
    m_view.resize(400, 400);
    EXPECT_GT(m_view.model()->rowCount(), rows);
    EXPECT_EQ(m_debugger.GetRowCount(), m_view.model()->rowCount());
    EXPECT_EQ(m_view.currentIndex().row(), 2);
    // Row 2 is 01006: the JSR takes 01000–01002 and the NOP is at 01004.
    EXPECT_EQ(m_debugger.GetSelectedAddress(), 01006);
}

}  // namespace
}  // namespace tervane
