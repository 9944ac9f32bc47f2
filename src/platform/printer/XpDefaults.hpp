#pragma once

#include "platform/tools/Config.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <unordered_map>
#include <vector>

struct XQemPrinterSetup;

// The printer-defaults profile: one shared Config on the file in use, which
// is the user's private copy "$HOME/.Xpdefaults" when that file exists, else
// the installation's "$XPPATH/Xpdefaults". Edits stay in memory until the
// object is released or flushed.
class KESTREL_EXPORT XpDefaults : public Config {
public:
    // The shared object, opened on the file in use by the first call; the
    // same object on every call until release. Never null.
    static XpDefaults* getXpDefaults();
    // Writes pending changes to the file and closes the object; the next
    // getXpDefaults opens it again. False when the write failed: that is
    // reported on standard error, leaves the old file as it was, and its
    // reason stays in getReleaseError until the next release. Changes never
    // released (or flushed) are not written: the object is not written at
    // process exit.
    static bool release();
    static const String& getReleaseError();
    // The path of the file in use. With determine false the choice made
    // earlier stands (it is made on first use); with true it is made anew,
    // so that a private copy made since is taken up (s_bPrivate) - an object
    // already open keeps its file until it is released. Empty when neither
    // file can exist (no HOME copy and XPPATH unset or empty).
    static String getProfileName(bool determine = false);

    // "$XPPATH/Xpdefaults", or empty when XPPATH is unset or empty.
    static String getSystemProfileName();
    // "$HOME/.Xpdefaults", or empty when HOME is unset or empty.
    static String getPrivateProfileName();

    // The file in use can be written (ConfigFile::IsWritable: where its
    // links lead, it is a regular file that may be written - in place when
    // its directory may not be -, or it does not exist yet and may be
    // created in its directory); and, once the object is open, the file
    // could be read and is a profile (a binary file is opened read-only).
    static bool s_bWriteable;
    // The file in use is the private copy.
    static bool s_bPrivate;

    // Another printer of the "devices" group equivalent to the printer name:
    // one whose driver token and port (comma tokens 0 and 1, blanks trimmed)
    // equal those of entry, or of the printer's own value when entry is
    // empty. Answers that printer's key, "=", its value; empty when there is
    // none (or nothing to compare with). The selected group is kept.
    String checkEquivPrinter(const String& name, const String& entry);

    // Stores the job settings of the setup block (paper, orientation, scale,
    // level, depth, colour, compression, input slot and every user option
    // of its PPD) in group, with readable keys (platform/printer/
    // SetupSection.hpp); the group's other keys stay as they are. The
    // selected group is kept. False, writing nothing, for no block or an
    // empty group name; false too when the profile refused a key.
    bool writeSetupSection(const XQemPrinterSetup* setup, const String& group);

private:
    explicit XpDefaults(const String& path);
    static void determine();
};

// The printers of a profile's "devices" group by driver and port, compared
// as XpDefaults::checkEquivPrinter compares them, so that its question can
// be asked of every printer in turn without walking the group for each:
// an answer costs about the same whatever the number of printers. It holds
// the group's key lines as they were when it was made; Remove takes a
// printer away from it as deleting the key takes it from the profile.
class KESTREL_EXPORT EquivalentPrinters {
public:
    // Reads "devices" (the key lines in file order); the selected group is
    // kept.
    explicit EquivalentPrinters(Config& profile);

    // The key lines read, removed ones included.
    std::size_t Count() const { return m_lines.size(); }
    const String& Name(std::size_t line) const { return m_lines[line].name; }
    bool IsRemoved(std::size_t line) const { return m_lines[line].removed; }
    // What checkEquivPrinter(Name(line), "") answers on the printers not
    // removed: the first other printer in file order with the same driver
    // and port as the first line of the name, as its key, "=", its value;
    // empty when there is none.
    String Answer(std::size_t line) const;
    // Takes every line of the name away.
    void Remove(const String& name);

private:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    struct Line {
        String name;
        String value;
        std::size_t kind = None;  // index of its driver and port in m_heads
        std::size_t next = None;  // the next line of the same kind, in file order
        std::size_t prev = None;
        bool removed = false;
    };
    std::vector<Line> m_lines;
    std::vector<std::size_t> m_heads;  // first line of each kind
    std::unordered_map<String, std::vector<std::size_t>> m_byName;  // lines of each name
};
