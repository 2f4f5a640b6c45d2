// tervane-asm: assembles MACRO-11 source for the BK0010(01) into a program file (.bin) or
// a raw memory image, with an optional listing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "assembler/Assembler.h"
#include "assembler/Listing.h"
#include "common/Files.h"
#include "files/ProgramFile.h"

namespace {

using namespace tervane;

// These match the exit statuses in the usage text: 1 for errors in the source, 2 for the command
// line or files.
constexpr int kAssemblyFailed = 1;
constexpr int kUsageError = 2;
// Upper bound on the size of each source file read.
constexpr size_t kMaxSourceSize = 16 * 1024 * 1024;

constexpr const char* kUsage =
    "Usage: tervane-asm [OPTION]... SOURCE...\n"
    "Assembles MACRO-11 source for the BK0010(01) processor. Several source files are\n"
    "assembled in order as one program.\n"
    "\n"
    "  -o FILE     write the result to FILE (default: the first SOURCE with the extension .bin)\n"
    "  --raw       write the memory image alone, without the program file's address and length\n"
    "  --image ADDRESS:LENGTH\n"
    "              write exactly LENGTH bytes of memory from ADDRESS (octal), such as a ROM;\n"
    "              code or data outside them is an error\n"
    "  -l FILE     write the listing to FILE\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when the source assembled, 1 when it has errors (each shown as\n"
    "SOURCE:LINE: error: message), 2 when the command line or a file is at fault.\n";

// A stretch of memory to write as it is.
struct Window {
    // Both the address and the length are in bytes and come from octal on the command line.
    uint32_t address = 0;
    uint32_t length = 0;
};

struct Options {
    std::vector<std::string> sources;
    std::string output;
    std::string listing;
    bool raw = false;
    std::optional<Window> image;
};

// "ADDRESS:LENGTH" in octal, within the address space.
std::optional<Window> ParseWindow(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto octal = [](const std::string& digits) -> std::optional<uint32_t> {
        // At most six octal digits keep each value at or below 0777777, so the sum checked below
        // cannot overflow 32 bits.
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("01234567") != std::string::npos) return std::nullopt;
        return static_cast<uint32_t>(std::stoul(digits, nullptr, 8));
    };
    const std::optional<uint32_t> address = octal(text.substr(0, colon));
    const std::optional<uint32_t> length = octal(text.substr(colon + 1));
    // The window must be non-empty and end within the 64 KB space. "100000:40000" ends at 0140000
    // and is accepted; "177000:2000" ends at 0201000 and is rejected.
    if (!address || !length || *length == 0 || *address + *length > 0200000) return std::nullopt;
    return Window{*address, *length};
}

// The window's bytes, or a message when the program does not lie within it.
std::optional<std::string> WindowBytes(const AssemblyResult& result, const Window& window, std::string& problem)
{
    // end is one past the last assembled byte. Run has already rejected an empty image, so end - 1
    // below is valid.
    const uint32_t end = result.address + static_cast<uint32_t>(result.image.size());
    if (result.address < window.address || end > window.address + window.length) {
        problem = "code or data at " + OctalDigits(result.address) + ".." + OctalDigits(end - 1) + " lies outside the image " +
                  OctalDigits(window.address) + ".." + OctalDigits(window.address + window.length - 1);
        return std::nullopt;
    }
    // Bytes of the window that the program does not cover stay zero. With the window 100000:40000
    // and code at 0100100, the copy starts at offset 0100.
    std::string bytes(window.length, '\0');
    std::copy(result.image.begin(), result.image.end(), bytes.begin() + (result.address - window.address));
    return bytes;
}

// Returns the usage-error status, so callers can return its result directly.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "tervane-asm: %s\n", message.c_str());
    return kUsageError;
}

std::string DefaultOutput(const std::string& source)
{
    const size_t slash = source.find_last_of('/');
    const size_t dot = source.find_last_of('.');
    // An extension counts only when the dot lies after the last slash and is not the name's first
    // character. "dir/prog.mac" becomes "dir/prog.bin", "a.b/prog" becomes "a.b/prog.bin", and
    // "dir/.mac" becomes "dir/.mac.bin".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? source.substr(0, dot) : source) + ".bin";
}

bool WriteFile(const std::string& path, const std::string& content, const char* what)
{
    std::string error;
    // On failure the cause reported by WriteFileReplacing is printed along with which file it was.
    if (WriteFileReplacing(path, content, &error)) return true;
    std::fprintf(stderr, "tervane-asm: cannot write the %s %s: %s\n", what, path.c_str(), error.c_str());
    return false;
}

int Run(const Options& options)
{
    std::vector<std::string> texts;
    // Every source is read before anything is assembled; the first file that cannot be read ends
    // the run with status 2.
    for (const std::string& path : options.sources) {
        std::string error;
        std::optional<std::string> text = ReadRegularFile(path, kMaxSourceSize, &error);
        if (!text) return Fail("cannot read " + path + ": " + error);
        texts.push_back(std::move(*text));
    }
    std::vector<SourceFile> files;
    // files[i] pairs with options.sources[i], so the file index of each AssemblyError below
    // selects its source name.
    for (size_t i = 0; i < texts.size(); ++i) files.push_back({options.sources[i], texts[i]});

    const AssemblyResult result = Assemble(files);
    for (const AssemblyError& fault : result.errors) {
        std::fprintf(stderr, "%s:%d: error: %s\n", options.sources[static_cast<size_t>(fault.file)].c_str(), fault.line,
                     fault.message.c_str());
    }
    // The listing is written before the success check, so a failed assembly still leaves its
    // listing. A listing that cannot be written ends the run with status 2 ahead of the assembly
    // status.
    if (!options.listing.empty() && !WriteFile(options.listing, FormatAssemblyListing(result), "listing")) {
        return kUsageError;
    }
    if (!result.Succeeded()) return kAssemblyFailed;
    const std::string& source = options.sources.front();
    // An empty result is a usage fault (status 2), not an assembly error.
    if (result.image.empty()) return Fail(source + " holds no code or data to write");

    const std::string output = options.output.empty() ? DefaultOutput(source) : options.output;
    std::string content;
    // --image takes precedence over --raw when both are given. Without either, the program file
    // form carrying the load address is written.
    if (options.image) {
        std::string problem;
        const std::optional<std::string> bytes = WindowBytes(result, *options.image, problem);
        if (!bytes) return Fail(source + ": " + problem);
        content = *bytes;
    } else if (options.raw) {
        content.assign(result.image.begin(), result.image.end());
    } else {
        content = EncodeProgramFile({result.address, result.image});
    }
    return WriteFile(output, content, "output") ? 0 : kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Options options;
    // Options and sources may be mixed in any order. --help and --version act where they appear,
    // so a bad option before them fails first.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("tervane-asm %s\n", TERVANE_VERSION);
            return 0;
        }
        if (argument == "--raw") {
            options.raw = true;
        } else if (argument == "--image") {
            if (i + 1 >= arguments.size()) return Fail("--image needs ADDRESS:LENGTH");
            // ++i consumes the value, so the loop skips it.
            options.image = ParseWindow(arguments[++i]);
            if (!options.image) return Fail("--image takes ADDRESS:LENGTH in octal within the address space, not " + arguments[i]);
        } else if (argument == "-o" || argument == "-l") {
            if (i + 1 >= arguments.size()) return Fail(argument + " needs a file name");
            (argument == "-o" ? options.output : options.listing) = arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            return Fail("unknown option " + argument + " (see --help)");
        } else {
            options.sources.push_back(argument);
        }
    }
    if (options.sources.empty()) return Fail("no source file given (see --help)");
    try {
        // A host exception thrown while running, such as a failed allocation, is reported through
        // Fail and ends with status 2.
        return Run(options);
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
}
