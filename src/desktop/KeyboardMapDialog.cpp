/*
 * Builds the keyboard-map dialog: a label explaining the chosen mode, a drawing of the BK
 * keyboard, and a Close button. The drawing walks the static kRows table in two places. Its
 * constructor sizes the widget to the widest row. Each paint draws every key as a rounded box,
 * with the BK legend in the upper half and, in the lower half, the PC key for the mode fixed at
 * construction.
 */
#include "desktop/KeyboardMapDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace tervane {

namespace {

// One key of the drawing: the BK's legend and the PC key in each mode; an empty PC key
// means the key has no PC key in that mode.
struct BkMapKey {
    const char* bk;
    const char* natural;
    const char* layout;
    // Widths add up along a row: a width of 3 is one and a half keys, 3 * 34 = 102 pixels.
    int width = 2;  // in half key widths
};

// Letters: natural mode types them as the layout gives them; the BK layout puts each on
// the PC key of its Latin letter.
const std::vector<std::vector<BkMapKey>> kRows = {
    {{"КТ", "Esc", "Esc"}, {"|←=", "Delete", "Keypad . (Num Lock off)"}, {"|→=", "", "Keypad 0 (Num Lock off)"},
     {"ИНД СУ", "F3", ""}, {"БЛОК РЕД", "F4", ""}, {"ШАГ", "F12", ""}, {"СБР", "Page Down", "Delete"},
     {"СТОП", "Pause", "Pause"}},
    {{"; +", "; +", "; ="}, {"1 !", "1 !", "1"}, {"2 \"", "2 \"", "2"}, {"3 #", "3 #", "3"}, {"4 $", "4 $", "4"},
     {"5 %", "5 %", "5"}, {"6 &", "6 &", "6"}, {"7 '", "7 '", "7"}, {"8 (", "8 (", "8"}, {"9 )", "9 )", "9"},
     {"0", "0", "0"}, {"- =", "- =", "-"}, {"/ ?", "/ ?", "/"}, {"ЗАБ", "Backspace", "Backspace", 3}},
    {{"ТАБ", "Tab", "Tab", 3}, {"J Й", "j Й", "J"}, {"C Ц", "c Ц", "C"}, {"U У", "u У", "U"}, {"K К", "k К", "K"},
     {"E Е", "e Е", "E"}, {"N Н", "n Н", "N"}, {"G Г", "g Г", "G"}, {"[ Ш", "[ Ш", "["}, {"] Щ", "] Щ", "]"},
     {"Z З", "z З", "Z"}, {"H Х", "h Х", "H"}, {": *", ": *", "Shift+;"}, {"ВС", "Insert", "Insert"}},
    {{"СУ", "Ctrl+Shift", "", 3}, {"F Ф", "f Ф", "F"}, {"Y Ы", "y Ы", "Y"}, {"W В", "w В", "W"}, {"A А", "a А", "A"},
     {"P П", "p П", "P"}, {"R Р", "r Р", "R"}, {"O О", "o О", "O"}, {"L Л", "l Л", "L"}, {"D Д", "d Д", "D"},
     {"V Ж", "v Ж", "V"}, {"\\ Э", "\\ Э", "\\"}, {". >", ". >", "."}, {"ВВОД", "Enter", "Enter", 3}},
    {{"Q Я", "q Я", "Q", 4}, {"^ Ч", "^ Ч", "'"}, {"S С", "s С", "S"}, {"M М", "m М", "M"}, {"I И", "i И", "I"},
     {"T Т", "t Т", "T"}, {"X Ь", "x Ь", "X"}, {"B Б", "b Б", "B"}, {"@ Ю", "@ Ю", "`"}, {", <", ", <", ","},
     {"ПОВТ", "F2", ""}},
    {{"АР2", "Ctrl", "Ctrl", 3}, {"РУС", "End (by itself)", "End", 3}, {"ПРОБЕЛ", "Space", "Space", 8},
     {"ЛАТ", "Home (by itself)", "Home", 3}, {"←", "Left", "Left"}, {"↑", "Up", "Up"}, {"↓", "Down", "Down"},
     {"→", "Right", "Right"}},
};

// Pixel sizes: a half key is 34 pixels wide and a row is 56 high, including the 4-pixel gap cut
// from each box.
constexpr int kHalfKey = 34;
constexpr int kKeyHeight = 56;

class CKeyboardDrawing : public QWidget {
public:
    CKeyboardDrawing(bool natural, QWidget* parent) : QWidget(parent), m_natural(natural)
    {
        // The fourth row is the widest at 3 + 12 * 2 + 3 = 30 half keys, 30 * 34 = 1020 pixels, so
        // the minimum size is 1028 by 6 * 56 + 8 = 344, with 4 pixels of margin on each side.
        int widest = 0;
        for (const auto& row : kRows) {
            int width = 0;
            for (const BkMapKey& key : row) width += key.width * kHalfKey;
            widest = std::max(widest, width);
        }
        setMinimumSize(widest + 8, static_cast<int>(kRows.size()) * kKeyHeight + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        int y = 4;
        for (const auto& row : kRows) {
            int x = 4;
            for (const BkMapKey& key : row) {
                // Each box is 4 pixels narrower and shorter than its slot, which leaves the gap
                // between neighbouring keys, while x still advances by the full slot.
                const QRect box(x, y, key.width * kHalfKey - 4, kKeyHeight - 4);
                painter.setPen(palette().color(QPalette::WindowText));
                painter.drawRoundedRect(box, 4, 4);
                painter.setFont(font());
                // The legend goes in the upper half: the rectangle loses half the box height at
                // its bottom.
                painter.drawText(box.adjusted(2, 2, -2, -box.height() / 2), Qt::AlignCenter, QString::fromUtf8(key.bk));
                painter.setFont(small);
                painter.setPen(palette().color(QPalette::Link));
                // The mode is fixed at construction, so showing the other mode needs a new dialog.
                const char* pc = m_natural ? key.natural : key.layout;
                painter.drawText(box.adjusted(2, box.height() / 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                                 QString::fromUtf8(*pc ? pc : "—"));
                x += key.width * kHalfKey;
            }
            y += kKeyHeight;
        }
    }

private:
    bool m_natural;
};

}  // namespace

CKeyboardMapDialog::CKeyboardMapDialog(bool natural, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("BK Keyboard"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        natural ? QStringLiteral("Natural keyboard: a PC key types the character it gives on your layout; "
                                 "the BK's own keys are on these PC keys. РУС and ЛАТ switch by themselves.")
                : QStringLiteral("BK layout: each PC key types the BK key at its place; without Shift a letter is "
                                 "a capital, with Shift a small letter."),
        this));
    layout->addWidget(new CKeyboardDrawing(natural, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace tervane
