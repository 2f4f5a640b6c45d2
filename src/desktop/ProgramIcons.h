#pragma once

#include <QIcon>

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

}  // namespace tervane
