#pragma once

#include <optional>
#include <string>

namespace tervane {

enum class AccessViolationAnswer { Abort, Retry, Ignore };

// What an open dialog shows of the selected file beside the list: nothing, a memory
// state's picture, or a tape's first record.
enum class FilePreview { None, MemoryState, Tape };

// A file dialog's set-up. The filter is in the "Description|*.ext|...|" form of the
// program's string table; the front-end turns it into its own.
struct FileDialogRequest {
    std::string directory;
    std::string filter;
    std::string defaultExtension;
    FilePreview preview = FilePreview::None;
};

// Questions and messages that the emulation puts to the user. The desktop program shows
// them as dialogs; the headless runner and the tests answer without blocking.
class IHostDialogs {
public:
    virtual ~IHostDialogs() = default;

    // Abort, Retry and Ignore, with Retry as the default button.
    virtual AccessViolationAnswer AskAccessViolation(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // The firmware a machine needs is missing or unusable; the text says which modules.
    // A desktop offers to import the files here.
    virtual void ShowFirmwareProblem(const std::string& text) { ShowError(text); }

    // A passing word to the user that asks nothing, such as which firmware runs; a
    // front-end without a place for it leaves it out.
    virtual void ShowNotice(const std::string&) {}

    // The chosen path, or nothing when the user cancels. Without a user to ask, the
    // dialogs are cancelled and questions answered No.
    virtual std::optional<std::string> AskOpenFile(const FileDialogRequest&) { return std::nullopt; }
    virtual std::optional<std::string> AskSaveFile(const FileDialogRequest&) { return std::nullopt; }
    // Yes and No, with a warning icon and No as the default button.
    virtual bool AskYesNo(const std::string&) { return false; }

    // A file the user did not ask to choose (a program the machine asks for was not found):
    // the reason is put as a question first, and the dialog follows a Yes.
    std::optional<std::string> OfferOpenFile(const std::string& reason, const FileDialogRequest& request)
    {
        return AskYesNo(reason) ? AskOpenFile(request) : std::nullopt;
    }
};

}  // namespace tervane
