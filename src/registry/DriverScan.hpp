#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <optional>
#include <vector>

// The driver directory as the catalogue rebuild reads it: the driver files
// and the printer name each states. Reading them is most of the
// administration dialog's start, so a program can have it done on a thread
// of its own while it starts its window system (DriverScanAhead).

struct DriverFile {
    String base;   // the file's base name
    String name;   // its catalogue name (see below)
    String value;  // its catalogue value, PrinterRegistry::CatalogueValue(base)
    bool named;    // name is the printer name the file states, not base
};

// The regular files of the directory ending in ".PS" or ".PPD" whose base
// name can name a driver (not empty, no blank, comma or control character:
// a printer finds its driver file and setup section by the base name as
// space token 0 of its value, and its port as comma token 1), in listing
// order. A file is catalogued under the printer name it states, or under
// its base name when it states none, or one the profile cannot hold as a
// key or that holds a control character. nullopt when dirName is no
// directory. Reads the files only, a large directory on up to four threads
// at once (each reading a share of the files); safe on any thread.
KESTREL_EXPORT std::optional<std::vector<DriverFile>> ScanDriverDirectory(const String& dirName);

// Reads a driver directory on a thread of its own from construction on.
// While the object lives, the first PrinterRegistry::UpdateOtherDevices of
// that directory takes the result (waiting for the reading to end) instead
// of reading the directory itself; later rebuilds read it anew. The files
// are then as they were when the reading began, a few milliseconds before
// the rebuild would have read them. One at a time in a process: a second
// object while one lives reads nothing ahead. The destructor waits for a
// reading not taken.
class KESTREL_EXPORT DriverScanAhead {
public:
    explicit DriverScanAhead(const String& dirName);
    ~DriverScanAhead();
    DriverScanAhead(const DriverScanAhead&) = delete;
    DriverScanAhead& operator=(const DriverScanAhead&) = delete;

    // True, with the reading's result in scan, when a reading of dirName is
    // going on or done and was not taken yet; waits for it to end.
    static bool Take(const String& dirName, std::optional<std::vector<DriverFile>>& scan);

private:
    bool m_started = false;
};
