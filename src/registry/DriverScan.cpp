#include "registry/DriverScan.hpp"

#include "platform/printer/PPDParser.hpp"
#include "platform/tools/Config.hpp"
#include "platform/tools/Dir.hpp"
#include "registry/PrinterRegistry.hpp"

#include <exception>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

std::optional<std::vector<DriverFile>> ScanDriverDirectory(const String& dirName) {
    DirEntry dir(dirName);
    if (!dir.IsDirectory()) return std::nullopt;
    std::vector<DriverFile> files;
    const Dir listing(dir);
    files.reserve(listing.Count());
    for (std::size_t i = 0; i < listing.Count(); ++i) {
        const DirEntry& file = listing[i];
        String ext = file.GetExtension();
        if (ext != "PS" && ext != "PPD") continue;
        // Only a regular file is a driver: a FIFO, a device or a dangling
        // link states no printer name and would be listed under its base
        // name. The listing tells the kind, so most files are not looked
        // at once more for it.
        if (!listing.IsRegularFile(i)) continue;
        String base = file.GetBase();
        // A base name with a blank or a comma would name another driver's
        // files (which removing the driver would delete) and another port.
        // A control character would not survive the profile file.
        if (base.IsEmpty() || base.view().find_first_of(" ,") != std::string_view::npos || base.HasControlChar())
            continue;
        String name = PPDParser::getPPDPrinterName(file.GetFull());
        const bool named = !name.IsEmpty() && Config::IsValidKey(name) && !name.HasControlChar();
        String value = PrinterRegistry::CatalogueValue(base);
        files.push_back(DriverFile{base, named ? std::move(name) : base, std::move(value), named});
    }
    return files;
}

namespace {

using Scan = std::optional<std::vector<DriverFile>>;

// The reading going on, while its DriverScanAhead lives.
struct Ahead {
    std::mutex mutex;
    bool active = false;
    std::string directory;
    std::future<Scan> result;  // not valid once taken
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

}  // namespace

DriverScanAhead::DriverScanAhead(const String& dirName) {
    Ahead& a = ahead();
    const std::lock_guard<std::mutex> lock(a.mutex);
    if (a.active || dirName.IsEmpty()) return;
    try {
        // The thread gets its own copy of the name.
        a.result = std::async(std::launch::async, [dir = dirName.str()] { return ScanDriverDirectory(String(dir)); });
    } catch (const std::system_error&) {
        // No thread: the rebuild reads the directory itself.
        return;
    }
    a.directory = dirName.str();
    a.active = true;
    m_started = true;
}

DriverScanAhead::~DriverScanAhead() {
    if (!m_started) return;
    std::future<Scan> pending;
    {
        Ahead& a = ahead();
        const std::lock_guard<std::mutex> lock(a.mutex);
        a.active = false;
        pending = std::move(a.result);
    }
    if (pending.valid()) pending.wait();
}

bool DriverScanAhead::Take(const String& dirName, Scan& scan) {
    std::future<Scan> pending;
    {
        Ahead& a = ahead();
        const std::lock_guard<std::mutex> lock(a.mutex);
        if (!a.active || !a.result.valid() || a.directory != dirName.str()) return false;
        pending = std::move(a.result);
    }
    // Waited for outside the lock: the reading takes a while. A reading
    // that failed (no memory) leaves the rebuild to read for itself.
    try {
        scan = pending.get();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
