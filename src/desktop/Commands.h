/*
 * Names each command of the main window by one enumerator, grouped under the menus they appear in,
 * with comments marking where each menu's group starts. The enumerators carry no explicit values,
 * so their numbers follow from this order, and an insertion renumbers every one after it.
 */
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
    SpeedX2,
    SpeedX4,
    SpeedX8,
    MaximumSpeed,
    // Options
    Sound,
    Covox,
    Volume,
    NaturalKeyboard,
    BkKeyboard,
    Joystick,
    SavesDirectory,
    EmulateTapeLoad,
    EmulateTapeSave,
    ImageManager,
    TapeManager,
    RecordTape,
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
    NextPane,
    PreviousPane,
    TapeControl,
    ColorMode,
    FullScreen,
    AdaptiveBW,
    PreserveMode,
    SizeX1,
    SizeX2,
    SizeX3,
    SizeX4,
    SizeFit,
    SmoothScaling,
    // Help
    KeyboardMap,
    About,
};

}  // namespace tervane
