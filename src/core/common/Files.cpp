#include "common/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

namespace tervane {

bool WriteFileReplacing(const std::string& path, std::string_view content)
{
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    std::error_code error;
    // Replace the file a link points to, not the link.
    fs::path target = path;
    if (fs::is_symlink(target, error)) {
        target = fs::weakly_canonical(target, error);
        if (error) return false;
    }

    struct stat original {};
    const bool exists = ::stat(target.c_str(), &original) == 0;

    std::mt19937 random(std::random_device{}());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target.string() + ".tmp-" + std::to_string(random());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool written = !exists || ::fchmod(fd, original.st_mode & 07777) == 0;
    for (size_t offset = 0; written && offset < content.size();) {
        const ssize_t count = ::write(fd, content.data() + offset, content.size() - offset);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) offset += static_cast<size_t>(count);
    }
    written = written && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    written = written && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!written) ::unlink(temporary.c_str());
    return written;
}

}  // namespace tervane
