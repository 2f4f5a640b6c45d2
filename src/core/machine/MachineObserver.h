#pragma once

namespace tervane {

// Receives the machine's notifications. Each call is made synchronously from inside the
// machine, so a handler runs before the next instruction.
class IMachineObserver {
public:
    virtual ~IMachineObserver() = default;

    virtual void OnEmulationStarted() = 0;
    virtual void OnEmulationStopped() = 0;
    // A run ended by a break or a stop condition: the debug views show the new state.
    virtual void OnDebugRefresh() = 0;
};

}  // namespace tervane
