/*
 * Provides POSIX file helpers that report failures as text through an optional string pointer.
 * WriteFileReplacing writes a new file beside the target and renames it over the target, so a
 * reader sees either the old content or all of the new. CRegularFileReader opens only regular
 * files and reads them by offset. ReadRegularFile uses it to load a whole file up to a size limit.
 * ReadProblem and WriteProblem report beforehand why a path could not be read or written,
 * returning an empty string when they find no problem.
 */
#include "common/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace tervane {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

}  // namespace

std::string SystemErrorText(int error)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

bool WriteFileReplacing(const std::string& path, std::string_view content, std::string* error)
{
    namespace fs = std::filesystem;
    if (path.empty()) {
        SetError(error, "no file name");
        return false;
    }
    std::error_code failure;
    // Replace the file a link points to, not the link.
    fs::path target = path;
    if (fs::is_symlink(target, failure)) {
        target = fs::weakly_canonical(target, failure);
        if (failure) {
            SetError(error, failure.message());
            return false;
        }
    }

    struct stat original {};
    // The existing file's mode is read so the replacement keeps the same permission bits. A
    // missing file is allowed and gets open's mode 0666 less the umask.
    const bool exists = ::stat(target.c_str(), &original) == 0;
    if (exists && !S_ISREG(original.st_mode)) {
        SetError(error, "not a regular file");
        return false;
    }

    std::mt19937 random(std::random_device{}());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target.string() + ".tmp-" + std::to_string(random());
        // O_EXCL makes the open fail rather than reuse an existing name. Only that case is retried
        // with a new random name, up to 100 times; any other error ends the loop.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        SetError(error, SystemErrorText(errno));
        return false;
    }

    int cause = 0;
    const auto check = [&cause](bool ok) {
        // Only the first failure is kept, so a later call in the sequence cannot replace the cause
        // that gets reported. EIO is used when errno holds nothing.
        if (!ok && cause == 0) cause = errno != 0 ? errno : EIO;
        return ok;
    };
    bool written = !exists || check(::fchmod(fd, original.st_mode & 07777) == 0);
    for (size_t offset = 0; written && offset < content.size();) {
        const ssize_t count = ::write(fd, content.data() + offset, content.size() - offset);
        if (count < 0 && errno == EINTR) continue;
        written = check(count > 0);
        if (written) offset += static_cast<size_t>(count);
    }
    // The data is flushed to disk before the rename, so the name never points at content that has
    // not yet been stored.
    written = written && check(::fsync(fd) == 0);
    // close runs even after an earlier failure, so the descriptor is released in every case.
    written = check(::close(fd) == 0) && written;
    written = written && check(::rename(temporary.c_str(), target.c_str()) == 0);
    if (!written) {
        ::unlink(temporary.c_str());
        SetError(error, SystemErrorText(cause));
    }
    return written;
}

CRegularFileReader::~CRegularFileReader()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool CRegularFileReader::Open(const std::string& path, std::string* error)
{
    if (m_fd >= 0) ::close(m_fd);
    m_size = 0;
    // Not blocking: opening a pipe without a writer would wait for one.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        SetError(error, SystemErrorText(errno));
        return false;
    }
    struct stat info {};
    const bool known = ::fstat(m_fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        SetError(error, !known ? SystemErrorText(errno) : S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file");
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = static_cast<uint64_t>(info.st_size);
    return true;
}

size_t CRegularFileReader::ReadAt(uint64_t offset, void* destination, size_t count) const
{
    size_t done = 0;
    // Reading stops at the size Open recorded, loops over short reads and retries on EINTR. The
    // count returned can be less than asked for at the end of the file or after an error.
    while (m_fd >= 0 && done < count && offset + done < m_size) {
        const ssize_t got =
            ::pread(m_fd, static_cast<uint8_t*>(destination) + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxSize, std::string* error)
{
    CRegularFileReader file;
    if (!file.Open(path, error)) return std::nullopt;
    if (file.Size() > maxSize) {
        SetError(error, "larger than " + std::to_string(maxSize) + " bytes");
        return std::nullopt;
    }
    std::string content(static_cast<size_t>(file.Size()), '\0');
    const size_t got = file.ReadAt(0, content.data(), content.size());
    // If the file shrank after Open, fewer bytes arrive than its recorded size, and the read is
    // rejected as incomplete.
    if (got != content.size()) {
        SetError(error, "could not be read whole");
        return std::nullopt;
    }
    return content;
}

std::string ReadProblem(const std::string& path)
{
    CRegularFileReader file;
    std::string error;
    return file.Open(path, &error) ? std::string() : error;
}

std::string WriteProblem(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file";
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "out.bin" has an empty parent path, so write permission is checked on
    // the current folder instead.
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) return SystemErrorText(errno);
    return {};
}

}  // namespace tervane
