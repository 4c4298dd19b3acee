#pragma once
// What every fuzz target stands on: a fresh headless engine per input, with the input's files
// written under a resource root and a writable folder, so that the readers take their bytes
// through FileUtils exactly as the game does. Built for the libFuzzer targets and for the
// replay of the corpora in the regular test run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/Harness.h"

namespace fuzz {

class FuzzEngine {
public:
    // The harness options apart from the roots, which are the engine's own.
    explicit FuzzEngine(platform::test::HarnessOptions options = platform::test::HarnessOptions());
    ~FuzzEngine();
    FuzzEngine(const FuzzEngine&) = delete;
    FuzzEngine& operator=(const FuzzEngine&) = delete;

    // Writes a file under the resource root (folders in `name` are made), found by `name`
    // through the search paths.
    void addResource(const std::string& name, const std::string& bytes);
    // Writes a file into the writable folder.
    void addWritable(const std::string& name, const std::string& bytes);

    const std::string& resourceRoot() const { return _resourceRoot; }
    const std::string& writablePath() const { return _writablePath; }
    platform::test::Harness& harness() { return *_harness; }

private:
    std::string _resourceRoot;
    std::string _writablePath;
    std::unique_ptr<platform::test::Harness> _harness;
};

// The input cut at each line "----" into at most `count` parts (the last part keeps any further
// separators); missing parts are empty. Targets that read several files take one part each.
std::vector<std::string> splitInput(const uint8_t* data, size_t size, size_t count);

// A small number taken from the end of the input to vary how a target drives what it read.
unsigned int tailByte(const uint8_t* data, size_t size);

} // namespace fuzz
