#pragma once

#include <string>

namespace tervane {

enum class AccessViolationAnswer { Abort, Retry, Ignore };

// Questions and messages that the emulation puts to the user. The desktop program shows
// them as dialogs; the headless runner and the tests answer without blocking.
class IHostDialogs {
public:
    virtual ~IHostDialogs() = default;

    // Abort, Retry and Ignore, with Retry as the default button.
    virtual AccessViolationAnswer AskAccessViolation(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace tervane
