#include "registry/DriverScan.hpp"

#include "platform/printer/PPDParser.hpp"
#include "platform/tools/Config.hpp"
#include "platform/tools/Dir.hpp"
#include "registry/PrinterRegistry.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Below this many files a share each, the names are read on one thread:
// starting another costs more than it saves.
constexpr std::size_t kFilesPerThread = 256;
constexpr unsigned kMaxThreads = 4;

// Reads the printer names of files [from, to), each into its own element.
void readNames(std::vector<DriverFile>& files, const std::vector<String>& paths, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        DriverFile& file = files[i];
        String name = PPDParser::getPPDPrinterName(paths[i]);
        file.named = !name.IsEmpty() && Config::IsValidKey(name) && !name.HasControlChar();
        file.name = file.named ? std::move(name) : file.base;
        file.value = PrinterRegistry::CatalogueValue(file.base);
    }
}

}  // namespace

std::optional<std::vector<DriverFile>> ScanDriverDirectory(const String& dirName) {
    DirEntry dir(dirName);
    if (!dir.IsDirectory()) return std::nullopt;
    std::vector<DriverFile> files;
    std::vector<String> paths;
    const Dir listing(dir);
    files.reserve(listing.Count());
    paths.reserve(listing.Count());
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
        files.push_back(DriverFile{std::move(base), String(), String(), false});
        paths.push_back(file.GetFull());
    }

    // Reading the files is nearly all of the work, and each file is read
    // on its own: a large directory is read in contiguous shares, one a
    // thread, every thread writing only the elements of its share. All are
    // joined before the result is used (the futures' destructors wait too,
    // should a share fail).
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({cores, kMaxThreads, files.size() / kFilesPerThread + 1});
    const std::size_t share = (files.size() + threads - 1) / threads;
    std::vector<std::future<void>> others;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = std::min(files.size(), t * share), to = std::min(files.size(), from + share);
        try {
            others.push_back(std::async(std::launch::async, readNames, std::ref(files), std::cref(paths), from, to));
        } catch (const std::system_error&) {
            readNames(files, paths, from, to);  // no thread: read here
        }
    }
    readNames(files, paths, 0, std::min(files.size(), share));
    for (std::future<void>& other : others) other.get();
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
