// Runs a fuzz target without libFuzzer, for the test suite's short run and for builds with
// another compiler: every file given (or every file of a folder given) is fed to the
// target, and then a fixed number of inputs made from them by the mutations a fuzzer
// makes (bytes changed, cut, doubled, joined), from a fixed seed so a run repeats exactly.
//   <fuzzer> [-runs=N] FILE|FOLDER...

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

Input ReadInput(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Run(const Input& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

Input Mutate(const std::vector<Input>& seeds, std::mt19937& random)
{
    Input input = seeds[random() % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
        const size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 6) {
        case 0:
            if (!input.empty()) input[at] = static_cast<uint8_t>(random());
            break;
        case 1:
            if (!input.empty()) input[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 2: input.resize(at); break;
        case 3: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random())); break;
        case 4: {
            const Input& other = seeds[random() % seeds.size()];
            input.insert(input.end(), other.begin(), other.end());
            break;
        }
        default: {
            // An extreme value in a little-endian field: sizes and counts live there.
            static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
            const uint32_t value = kValues[random() % std::size(kValues)];
            for (size_t b = 0; b < 4 && at + b < input.size(); ++b) input[at + b] = static_cast<uint8_t>(value >> (8 * b));
            break;
        }
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv)
{
    long runs = 2000;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) {
            runs = std::strtol(argv[i] + 6, nullptr, 10);
            continue;
        }
        if (argv[i][0] == '-') continue;  // libFuzzer's options mean nothing here
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) seeds.push_back(ReadInput(entry.path()));
        } else {
            seeds.push_back(ReadInput(path));
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const Input& seed : seeds) Run(seed);
    std::mt19937 random(20240601);
    for (long i = 0; i < runs; ++i) Run(Mutate(seeds, random));
    std::printf("%zu seeds and %ld mutations ran\n", seeds.size(), runs);
    return 0;
}
