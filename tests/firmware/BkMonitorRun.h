#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tervane::test {

class CProgramHome;

// Runs a program on the BK's own monitor through the headless runner: boots the BASIC
// variant, enters the monitor (MO), copies the program files into memory, starts the
// program at 01000 (S1000), then takes the further runner steps. Returns the words that
// the steps' --dump options printed, by address.
std::map<uint16_t, uint16_t> RunOnBkMonitor(const CProgramHome& home, const std::vector<std::string>& programFiles,
                                            const std::vector<std::string>& steps);

}  // namespace tervane::test
