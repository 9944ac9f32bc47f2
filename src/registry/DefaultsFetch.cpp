#include "registry/DefaultsFetch.hpp"

#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/Config.hpp"
#include "platform/tools/UniqueFd.hpp"
#include "registry/InstallationCheck.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* SetupDefaultsGroup = "Xprinter,PostScript";

using KeyValues = std::vector<std::pair<String, String>>;

KeyValues groupKeys(Config& profile, const char* group) {
    profile.SetGroup(group);
    KeyValues out;
    for (std::uint16_t i = 0; i < profile.GetKeyCount(); ++i) out.emplace_back(profile.GetKeyName(i), profile.ReadKey(i));
    return out;
}

String valueOf(Config& profile, const char* group, const String& key) {
    profile.SetGroup(group);
    return profile.ReadKey(key);
}

// Writes all of data; false on the first failed write (errno tells why).
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

enum class CopyFault { None, Read, Write };

// Copies from to the end of file into to, in blocks of BlockSize.
CopyFault copyBytes(int from, int to) {
    char block[DefaultsFetch::BlockSize];
    for (;;) {
        const ssize_t n = ::read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CopyFault::Read;
        if (n == 0) return CopyFault::None;
        if (!writeAll(to, block, static_cast<std::size_t>(n))) return CopyFault::Write;
    }
}

}  // namespace

DefaultsFetch::DefaultsFetch(RegistryOwner& owner, PrinterRegistry& registry) : m_owner(owner), m_registry(registry) {}

bool DefaultsFetch::Run() {
    if (!isXPPATH(true)) return false;
    if (!XpDefaults::s_bPrivate) return MakePrivateCopy();
    MergeSystemProfile();
    return true;
}

bool DefaultsFetch::MakePrivateCopy() {
    XpDefaults::getXpDefaults();
    const String privatePath = XpDefaults::getPrivateProfileName();
    if (privatePath.IsEmpty()) {
        // Without a home directory there is no place for a private copy
        // (and "/.Xpdefaults" is nobody's).
        m_owner.ShowError(FetchText::PrivateNotMade, FetchText::TitleProfile, {String("$HOME/.Xpdefaults")}, false);
        return false;
    }
    const String inUse = XpDefaults::getProfileName(false);
    // Pending edits go to the file before it is copied.
    XpDefaults::release();

    UniqueFd source(::open(inUse.GetBuffer(), O_RDONLY | O_CLOEXEC));
    UniqueFd target(::open(privatePath.GetBuffer(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!source) m_owner.ShowError(FetchText::ProfileUnreadable, FetchText::TitleProfile, {inUse}, false);
    if (!target) m_owner.ShowError(FetchText::PrivateNotMade, FetchText::TitleProfile, {privatePath}, false);
    if (!source || !target) {
        // Only a file this run opened (and so emptied) is removed; a file
        // that could not be opened is not this run's to delete.
        if (target) {
            target.Reset();
            ::unlink(privatePath.GetBuffer());
        }
        return false;
    }

    const CopyFault fault = copyBytes(source.Get(), target.Get());
    // A full disk may show only when the data is forced out or the file
    // closed: both count as failed writes.
    const bool written = fault == CopyFault::None && ::fsync(target.Get()) == 0 && target.Close() == 0;
    if (!written) {
        // A truncated private copy would be taken for the user's profile.
        target.Reset();
        ::unlink(privatePath.GetBuffer());
        if (fault == CopyFault::Read)
            m_owner.ShowError(FetchText::ProfileUnreadable, FetchText::TitleProfile, {inUse}, false);
        else
            m_owner.ShowError(FetchText::PrivateNotMade, FetchText::TitleProfile, {privatePath}, false);
        return false;
    }
    XpDefaults::release();
    XpDefaults::getProfileName(true);
    return true;
}

void DefaultsFetch::MergeSystemProfile() {
    const char* xppath = std::getenv("XPPATH");
    Config system(String(xppath ? xppath : "") + "/Xpdefaults");
    Config& own = *XpDefaults::getXpDefaults();

    // The driver catalogue: taken over without a question.
    for (const auto& [key, value] : groupKeys(system, "other-devices")) {
        own.SetGroup("other-devices");
        own.WriteKey(key, value);
    }
    mergeDefaultPrinter(system, own);
    mergeGroup(system, own, "ports", FetchText::PortDiffers);
    mergeGroup(system, own, "devices", FetchText::PrinterDiffers);

    mergeSetupSection(system, own, SetupDefaultsGroup, false);
    for (const auto& [key, value] : groupKeys(system, "devices")) {
        const String group = value.GetToken(0, ' ') + ",PostScript," + value.GetToken(1, ',');
        mergeSetupSection(system, own, group, true);
    }

    XpDefaults::release();
    system.SetLineEnd(ConfigLineEnd::LF);
}

void DefaultsFetch::mergeDefaultPrinter(Config& system, Config& own) {
    const String device = valueOf(system, "windows", String("device"));
    const String name = device.GetToken(0, ',');
    const String driver = device.GetToken(1, ',');
    const String port = valueOf(system, "devices", name).GetToken(1, ',');
    const String command = valueOf(system, "ports", port);

    const String& ownName = m_registry.GetDefaultName();
    const String& ownPort = m_registry.GetDefaultPort();
    const String ownCommand = valueOf(own, "ports", ownPort);
    if (name == ownName && port == ownPort && command == ownCommand) return;

    const String separator = m_owner.EntrySeparator();
    const std::vector<String> args = {ownName + separator + ownPort + " (" + ownCommand + " )",
                                      name + separator + port + " (" + command + " )"};
    if (!m_owner.Ask(FetchText::DefaultDiffers, args)) return;
    own.SetGroup("windows");
    own.WriteKey("device", name + "," + driver + "," + port);
    own.SetGroup("devices");
    own.WriteKey(name, driver + "," + port);
    own.SetGroup("ports");
    own.WriteKey(port, command);
    m_registry.SetDefaultPrinter(name, driver, port);
}

void DefaultsFetch::mergeGroup(Config& system, Config& own, const char* group, int textId) {
    for (const auto& [key, value] : groupKeys(system, group)) {
        const String ownValue = valueOf(own, group, key);
        if (!ownValue.IsEmpty() && ownValue != value && !m_owner.Ask(textId, {key + "=" + ownValue, key + "=" + value}))
            continue;
        own.SetGroup(group);
        own.WriteKey(key, value);
    }
}

void DefaultsFetch::mergeSetupSection(Config& system, Config& own, const String& group, bool deleteWhenEmpty) {
    const KeyValues keys = groupKeys(system, group.GetBuffer());
    if (keys.empty()) {
        // Only the installation's object loses the empty section; the
        // private profile keeps its own.
        if (deleteWhenEmpty) system.DeleteGroup(group);
        return;
    }
    own.SetGroup(group);
    for (const auto& [key, value] : keys) own.WriteKey(key, value);
}
