#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "common/HostDialogs.h"

namespace tervane {

class CFullScreen;

// The emulation's questions and messages as Qt dialogs over the main window. File dialogs
// and the Yes/No question leave full screen while they are open.
class CDesktopDialogs : public IHostDialogs {
public:
    // The window the dialogs belong to and its full-screen presentation; until then they
    // stand alone.
    void Attach(QWidget* window, CFullScreen* fullScreen);

    AccessViolationAnswer AskAccessViolation(const std::string& text) override;
    void ShowError(const std::string& text) override;
    // Hands the problem to the handler (the main window's firmware dialog) when there is one.
    void ShowFirmwareProblem(const std::string& text) override;
    void SetFirmwareProblemHandler(std::function<void(const std::string&)> handler)
    {
        m_firmwareProblemHandler = std::move(handler);
    }
    // Hands the notice to the handler (the main window's status line); none without one.
    void ShowNotice(const std::string& text) override;
    void SetNoticeHandler(std::function<void(const std::string&)> handler) { m_noticeHandler = std::move(handler); }
    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override;
    bool AskYesNo(const std::string& text) override;

private:
    std::optional<std::string> AskFile(const FileDialogRequest& request, bool save);

    QPointer<QWidget> m_window;
    CFullScreen* m_fullScreen = nullptr;
    std::function<void(const std::string&)> m_firmwareProblemHandler;
    std::function<void(const std::string&)> m_noticeHandler;
};

}  // namespace tervane
