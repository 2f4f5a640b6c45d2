#pragma once

#include <string>

#include "tape/TapeSoundSource.h"

namespace tervane::test {

// A wave file's samples as a capture: the whole file at once, in blocks, from Start; the
// last block is filled out with silence. Without a readable wave file, Start fails.
class CWaveFileSoundSource : public ITapeSoundSource {
public:
    explicit CWaveFileSoundSource(std::string path) : m_path(std::move(path)) {}

    bool Start(BlockHandler handler) override;
    void Stop() override {}

private:
    std::string m_path;
};

}  // namespace tervane::test
