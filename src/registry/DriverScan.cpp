#include "registry/DriverScan.hpp"

#include "platform/printer/PPDParser.hpp"
#include "platform/tools/Config.hpp"
#include "platform/tools/Cores.hpp"
#include "platform/tools/Dir.hpp"
#include "registry/PrinterRegistry.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Below this many entries a share each, the directory is read on one
// thread: starting another costs more than it saves.
constexpr std::size_t kEntriesPerThread = 256;
constexpr unsigned kMaxThreads = 4;

// The driver files among the listing's entries [from, to), in listing
// order, each with its catalogue name and value.
std::vector<DriverFile> readShare(const Dir& listing, std::size_t from, std::size_t to) {
    std::vector<DriverFile> files;
    files.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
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

}  // namespace

std::optional<std::vector<DriverFile>> ScanDriverDirectory(const String& dirName) {
    DirEntry dir(dirName);
    if (!dir.IsDirectory()) return std::nullopt;
    const Dir listing(dir);

    // Reading the files is nearly all of the work, and each file is read
    // on its own: a large directory is read in contiguous shares of its
    // listing, one a thread, each thread making the list of its own share;
    // the lists are joined in listing order. All threads are joined before
    // their lists are used (the futures' destructors wait too, should a
    // share fail).
    const std::size_t count = listing.Count();
    const unsigned cores = UsableCores();
    const std::size_t threads = std::min<std::size_t>({cores, kMaxThreads, count / kEntriesPerThread + 1});
    const std::size_t share = (count + threads - 1) / threads;
    std::vector<std::future<std::vector<DriverFile>>> others;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = std::min(count, t * share), to = std::min(count, from + share);
        try {
            others.push_back(std::async(std::launch::async, readShare, std::cref(listing), from, to));
        } catch (const std::system_error&) {
            std::promise<std::vector<DriverFile>> here;
            here.set_value(readShare(listing, from, to));
            others.push_back(here.get_future());
        }
    }
    std::vector<DriverFile> files = readShare(listing, 0, std::min(count, share));
    for (std::future<std::vector<DriverFile>>& other : others) {
        std::vector<DriverFile> part = other.get();
        files.insert(files.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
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
