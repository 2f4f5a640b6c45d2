#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/HostDialogs.h"
#include "support/TestMachine.h"

namespace tervane::test {

// Answers the file dialogs with the paths queued (cancelling once none is left) and keeps
// what each dialog was asked.
class CFileDialogHost : public CRecordingHost {
public:
    struct Request {
        FileDialogRequest request;
        bool save;
    };

    void QueueFile(std::string path) { m_files.push_back(std::move(path)); }
    const std::vector<Request>& Requests() const { return m_requests; }

    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override { return Answer(request, false); }
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override { return Answer(request, true); }

private:
    std::optional<std::string> Answer(const FileDialogRequest& request, bool save)
    {
        m_requests.push_back({request, save});
        if (m_files.empty()) return std::nullopt;
        std::string path = std::move(m_files.front());
        m_files.erase(m_files.begin());
        return path;
    }

    std::vector<std::string> m_files;
    std::vector<Request> m_requests;
};

// A program directory for one test: the default configuration file with the given
// "Options" values replaced, the program's scripts, and the firmware folder roms/ when
// asked for (without it every machine lacks its firmware). Removed when the object goes.
class CTempProgramDirectory {
public:
    using Options = std::vector<std::pair<std::string, std::string>>;

    explicit CTempProgramDirectory(bool withFirmware, const Options& options = {});
    ~CTempProgramDirectory();
    CTempProgramDirectory(const CTempProgramDirectory&) = delete;
    CTempProgramDirectory& operator=(const CTempProgramDirectory&) = delete;

    // The directory with its trailing '/', as the session takes it.
    std::string Path() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

}  // namespace tervane::test
