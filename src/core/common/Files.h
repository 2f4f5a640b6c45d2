#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervane {

// Replaces the whole file with content through a new file renamed over it, keeping the old
// file's permissions; a link is followed, not replaced. False when anything fails, with the
// old file left as it was and the cause in *error: a save that fails never loses what was
// saved before. A target that exists and is no regular file (a device, a pipe, a folder,
// or a link to one) is refused, as replacing it would destroy what it stands for.
bool WriteFileReplacing(const std::string& path, std::string_view content, std::string* error = nullptr);

// The whole content of a regular file of at most maxSize bytes. Nothing, with the cause in
// *error, for a file that cannot be opened, that is no regular file (a pipe or a device
// could block or never end) or that is larger than maxSize.
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxSize, std::string* error = nullptr);

// A regular file opened for reading at any offset, closed with the object. Open refuses
// what is no regular file without waiting on it (a pipe without a writer).
class CRegularFileReader {
public:
    CRegularFileReader() = default;
    ~CRegularFileReader();
    CRegularFileReader(const CRegularFileReader&) = delete;
    CRegularFileReader& operator=(const CRegularFileReader&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    uint64_t Size() const { return m_size; }
    // Up to count bytes at offset; the number read, fewer at the end of the file or on an error.
    size_t ReadAt(uint64_t offset, void* destination, size_t count) const;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// Why a file cannot be read or written, for a message after a reader or writer failed
// without saying: the system's text, "is a folder", "not a regular file"; empty when
// nothing is wrong with the file as such (then its content was at fault).
std::string ReadProblem(const std::string& path);
std::string WriteProblem(const std::string& path);

// The system's text for an error number, as strerror gives it.
std::string SystemErrorText(int error);

}  // namespace tervane
