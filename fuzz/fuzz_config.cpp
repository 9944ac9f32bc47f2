// Reads arbitrary bytes as a profile file, walks every group and key, then
// edits it (one key of its first group changed, one group added) and saves.
// A save that answers true must leave a file that reads back with both edits
// and every other group's keys as they were; a save that answers false must
// leave the file byte for byte as it was.
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "FuzzTempDir.hpp"
#include "platform/tools/Config.hpp"

namespace {

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// Every group's keys as ReadKey by name gives them (the first line of a key
// held twice).
Snapshot snapshot(Config& config) {
    Snapshot keys;
    for (std::uint16_t g = 0; g < config.GetGroupCount(); ++g) {
        String group = config.GetGroupName(g);
        config.SetGroup(group);
        if (!config.HasGroup(group)) std::abort();
        for (std::uint16_t k = 0; k < config.GetKeyCount(); ++k) {
            String key = config.GetKeyName(k);
            config.ReadKey(k);
            if (!config.HasKey(key)) std::abort();
            keys.emplace(std::make_pair(group.str(), key.str()), config.ReadKey(key).str());
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string path = fuzzDir() + "/Xpdefaults";
    writeInput(path, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    Snapshot expected;
    bool saved = false;
    {
        Config config{String(path)};
        expected = snapshot(config);
        if (config.GetGroupCount() > 0) {
            String group = config.GetGroupName(0);
            config.SetGroup(group);
            if (config.GetKeyCount() > 0) {
                String key = config.GetKeyName(0);
                if (config.WriteKey(key, "fuzz-changed")) expected[{group.str(), key.str()}] = "fuzz-changed";
            }
        }
        config.SetGroup("fuzz-added");
        if (!config.HasGroup("fuzz-added") && config.WriteKey("added", "fuzz-value"))
            expected[{"fuzz-added", "added"}] = "fuzz-value";
        saved = config.Flush();
    }
    if (!saved) {
        if (readBack(path) != before) std::abort();
    } else {
        Config again{String(path)};
        if (snapshot(again) != expected) std::abort();
    }
    clearDir(fuzzDir());
    return 0;
}
