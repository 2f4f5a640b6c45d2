// Loads arbitrary bytes as a tape file (".tap", built as tap_file_fuzzer) or as a wave file
// (".wav", built as wave_file_fuzzer). Whatever loads must decode without fault and come
// back unchanged from being saved and loaded again.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tape/Tape.h"

using namespace tervane;

namespace {

#if defined(TERVANE_FUZZ_TAP)
constexpr const char* kExtension = ".tap";
bool Load(CTape& tape, const std::string& path) { return tape.LoadTap(path); }
bool Save(const CTape& tape, const std::string& path) { return tape.SaveTap(path); }
#elif defined(TERVANE_FUZZ_WAVE)
constexpr const char* kExtension = ".wav";
bool Load(CTape& tape, const std::string& path) { return tape.LoadWav(path); }
bool Save(const CTape& tape, const std::string& path) { return tape.SaveWav(path); }
#else
#error "Build with TERVANE_FUZZ_TAP or TERVANE_FUZZ_WAVE"
#endif

// Files of this process, removed when it ends.
class CScratchFile {
public:
    explicit CScratchFile(const char* role)
        : m_path((std::filesystem::temp_directory_path() /
                  ("tervane-fuzz-" + std::to_string(getpid()) + "-" + role + kExtension))
                     .string())
    {
    }
    ~CScratchFile() { std::filesystem::remove(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CScratchFile input("in");
    static const CScratchFile output("out");
    std::ofstream(input.Path(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    CTape tape;
    if (!Load(tape, input.Path())) return 0;
    const std::vector<uint8_t> wave(tape.GetWave().begin(), tape.GetWave().end());
    TapeRecordInfo info;
    if (tape.DecodeRecord(info, false)) tape.VerifyChecksum(info);

    CTape again;
    if (!Save(tape, output.Path()) || !Load(again, output.Path())) __builtin_trap();
    if (!std::equal(wave.begin(), wave.end(), again.GetWave().begin(), again.GetWave().end())) __builtin_trap();
    return 0;
}
