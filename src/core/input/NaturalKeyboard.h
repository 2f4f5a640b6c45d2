#pragma once

#include <optional>
#include <string_view>

#include "input/BkCharacters.h"
#include "input/KeyQueue.h"
#include "input/PcKey.h"

namespace tervane {

// A key of the natural keyboard: what it types and the alphabet that needs.
struct NaturalStroke {
    BkKeyStroke stroke;
    BkAlphabet alphabet = BkAlphabet::Either;
    bool operator==(const NaturalStroke&) const = default;
};

// The natural keyboard: a PC key types the character it gives on the user's layout (text,
// as the window system delivers it), and the BK's own keys sit on named PC keys:
//
//   ВВОД Enter, ЗАБ Backspace, ТАБ Tab, КТ Esc, arrows the arrows, ВС Insert,
//   |←= (delete a character) Delete, РУС End, ЛАТ Home, СБР Page Down, ПОВТ F2,
//   ИНД СУ F3, БЛОК РЕД F4, ШАГ F12, АР2 Ctrl (with a key), СУ Ctrl+Shift (with a letter),
//   СТОП Pause (handled before this table).
//
// Keys that type nothing on the PC and are none of these (Caps Lock, Super, Menu, the
// other function keys) give nothing.
std::optional<NaturalStroke> NaturalKeyStroke(PcKey key, std::u32string_view text, bool control, bool shift);

}  // namespace tervane
