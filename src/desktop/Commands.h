#pragma once

namespace tervane {

// The main window's commands, in the order of its menus.
enum class Command {
    // File
    Open,
    LoadState,
    SaveState,
    LoadTape,
    Print,
    Exit,
    // Edit
    Paste,
    // CPU
    RunCpu,
    MachineBasic,
    MachineFocal,
    MachineExtended32K,
    MachineFloppy,
    Accelerate,
    SlowDown,
    NormalSpeed,
    // Options
    Sound,
    Covox,
    NaturalKeyboard,
    BkKeyboard,
    Joystick,
    SavesDirectory,
    EmulateTapeLoad,
    EmulateTapeSave,
    ImageManager,
    Firmware,
    ShowPerformance,
    // Debug
    Break,
    StepInto,
    StepOver,
    StepOut,
    RunToCursor,
    Breakpoint,
    BreakpointCondition,
    SetDebugAddress,
    // View
    ToolBar,
    StatusBar,
    DebugWindow,
    RegistersDump,
    ColorMode,
    FullScreen,
    AdaptiveBW,
    PreserveMode,
    // Help
    KeyboardMap,
    About,
};

}  // namespace tervane
