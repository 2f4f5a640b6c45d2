// tervane-asm: assembles MACRO-11 source for the BK0010(01) into a program file (.bin) or
// a raw memory image, with an optional listing.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "assembler/Assembler.h"
#include "assembler/Listing.h"
#include "common/Files.h"
#include "files/ProgramFile.h"

namespace {

using namespace tervane;

constexpr int kAssemblyFailed = 1;
constexpr int kUsageError = 2;
constexpr size_t kMaxSourceSize = 16 * 1024 * 1024;

constexpr const char* kUsage =
    "Usage: tervane-asm [OPTION]... SOURCE\n"
    "Assembles MACRO-11 source for the BK0010(01) processor.\n"
    "\n"
    "  -o FILE     write the result to FILE (default: SOURCE with the extension .bin)\n"
    "  --raw       write the memory image alone, without the program file's address and length\n"
    "  -l FILE     write the listing to FILE\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when the source assembled, 1 when it has errors (each shown as\n"
    "SOURCE:LINE: error: message), 2 when the command line or a file is at fault.\n";

struct Options {
    std::string source;
    std::string output;
    std::string listing;
    bool raw = false;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tervane-asm: %s\n", message.c_str());
    return kUsageError;
}

std::string DefaultOutput(const std::string& source)
{
    const size_t slash = source.find_last_of('/');
    const size_t dot = source.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? source.substr(0, dot) : source) + ".bin";
}

bool WriteFile(const std::string& path, const std::string& content, const char* what)
{
    std::string error;
    if (WriteFileReplacing(path, content, &error)) return true;
    std::fprintf(stderr, "tervane-asm: cannot write the %s %s: %s\n", what, path.c_str(), error.c_str());
    return false;
}

int Run(const Options& options)
{
    std::string error;
    const std::optional<std::string> source = ReadRegularFile(options.source, kMaxSourceSize, &error);
    if (!source) return Fail("cannot read " + options.source + ": " + error);

    const AssemblyResult result = Assemble(*source);
    for (const AssemblyError& fault : result.errors) {
        std::fprintf(stderr, "%s:%d: error: %s\n", options.source.c_str(), fault.line, fault.message.c_str());
    }
    if (!options.listing.empty() && !WriteFile(options.listing, FormatAssemblyListing(result), "listing")) {
        return kUsageError;
    }
    if (!result.Succeeded()) return kAssemblyFailed;
    if (result.image.empty()) return Fail(options.source + " holds no code or data to write");

    const std::string output = options.output.empty() ? DefaultOutput(options.source) : options.output;
    const std::string bytes(result.image.begin(), result.image.end());
    const std::string content = options.raw ? bytes : EncodeProgramFile({result.address, result.image});
    return WriteFile(output, content, "output") ? 0 : kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    Options options;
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
        } else if (argument == "-o" || argument == "-l") {
            if (i + 1 >= arguments.size()) return Fail(argument + " needs a file name");
            (argument == "-o" ? options.output : options.listing) = arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            return Fail("unknown option " + argument + " (see --help)");
        } else if (!options.source.empty()) {
            return Fail("only one source file, please (see --help)");
        } else {
            options.source = argument;
        }
    }
    if (options.source.empty()) return Fail("no source file given (see --help)");
    try {
        return Run(options);
    } catch (const std::exception& failure) {
        return Fail(failure.what());
    }
}
