#pragma once

#include <QIcon>
#include <QPixmap>

namespace tervane {

// The program's icon (the window's, the About box's) and the tool bar's pictures, drawn
// at run time.
QIcon ProgramIcon();
QIcon LoadStateIcon();
QIcon SaveStateIcon();
QIcon LoadTapeIcon();
QIcon PrintIcon();
QIcon ResetCpuIcon();
QIcon FullScreenIcon();
QIcon ColorModeIcon();
QIcon AboutIcon();
// The tape control bar's buttons.
enum class TapeButton { Record, Stop, Play, Rewind };
QIcon TapeButtonIcon(TapeButton button);
// The tape manager's list: a program file, a wave file, a tape file or a raw capture
// (the tape entry types 0..3).
QIcon TapeEntryIcon(int type);
// The debug view's marker for a row: a red disc for a breakpoint, and over it a yellow
// arrow for the current instruction; 16 by 16, transparent where neither is drawn.
QPixmap DebugRowMarker(bool breakpoint, bool current);

}  // namespace tervane
