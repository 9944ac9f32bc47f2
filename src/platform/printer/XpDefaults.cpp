#include "platform/printer/XpDefaults.hpp"

#include "platform/tools/DirEntry.hpp"

#include <cstdio>
#include <cstdlib>

bool XpDefaults::s_bWriteable = false;
bool XpDefaults::s_bPrivate = false;

namespace {

// The shared object. It is deliberately not destroyed at process exit: only
// release writes the file, so a run that ends without releasing it leaves
// the file as it was.
XpDefaults* s_shared = nullptr;

bool s_determined = false;
String s_profileName;

String envValue(const char* name) {
    const char* v = std::getenv(name);
    return String(v ? v : "");
}

String s_releaseError;
// The shared object was opened on a file that cannot be written: the user
// is told so when it opens, and release leaves the file alone.
bool s_openedReadOnly = false;

// The way a save will go (in place or through a new file) decides, so a
// writable file in a directory that is not counts as writable.
bool canWrite(const String& path) { return ConfigFile::IsWritable(path); }

}  // namespace

XpDefaults::XpDefaults(const String& path) : Config(path) {}

String XpDefaults::getSystemProfileName() {
    String dir = envValue("XPPATH");
    return dir.IsEmpty() ? String() : dir + "/Xpdefaults";
}

String XpDefaults::getPrivateProfileName() {
    String home = envValue("HOME");
    return home.IsEmpty() ? String() : home + "/.Xpdefaults";
}

void XpDefaults::determine() {
    String priv = getPrivateProfileName();
    s_bPrivate = !priv.IsEmpty() && DirEntry(priv).Exists();
    s_profileName = s_bPrivate ? priv : getSystemProfileName();
    s_bWriteable = canWrite(s_profileName);
    s_determined = true;
}

String XpDefaults::getProfileName(bool determineAnew) {
    if (determineAnew || !s_determined) determine();
    return s_profileName;
}

XpDefaults* XpDefaults::getXpDefaults() {
    if (!s_shared) {
        String path = getProfileName(false);
        s_bWriteable = canWrite(path);
        s_shared = new XpDefaults(path);
        if (s_shared->IsReadFailed()) {
            s_bWriteable = false;
            std::fprintf(stderr, "kestrel: %s is not a printer-defaults file that can be used (%s); it is opened read-only\n",
                         path.GetBuffer(), s_shared->GetError().GetBuffer());
        }
        s_openedReadOnly = !s_bWriteable;
    }
    return s_shared;
}

bool XpDefaults::release() {
    s_releaseError = String();
    if (!s_shared) return true;
    if (s_openedReadOnly) {
        if (s_shared->IsModified())
            std::fprintf(stderr, "kestrel: the profile %s is read-only; the changes made to it are not written\n",
                         s_shared->GetPathName().GetBuffer());
        s_shared->Discard();
    } else if (!s_shared->Flush()) {
        s_releaseError = s_shared->GetError();
    }
    delete s_shared;  // a failed write is not tried again
    s_shared = nullptr;
    return s_releaseError.IsEmpty();
}

const String& XpDefaults::getReleaseError() {
    return s_releaseError;
}

namespace {

String trimmedToken(const String& value, std::size_t n) {
    return String(TrimBlanks(value.GetToken(n, ',').view()));
}

// What makes two printers equal: their driver token and port.
String equivalenceKind(const String& value) {
    return trimmedToken(value, 0) + "," + trimmedToken(value, 1);
}

}  // namespace

String XpDefaults::checkEquivPrinter(const String& name, const String& entry) {
    String saved = GetGroup();
    SetGroup("devices");
    String own = entry.IsEmpty() ? ReadKey(name) : entry;
    String answer;
    if (!own.IsEmpty()) {
        const String kind = equivalenceKind(own);
        std::uint16_t count = GetKeyCount();
        for (std::uint16_t i = 0; i < count; ++i) {
            String key = GetKeyName(i);
            if (key == name) continue;
            String value = ReadKey(i);
            if (equivalenceKind(value) == kind) {
                answer = key + "=" + value;
                break;
            }
        }
    }
    SetGroup(saved);
    return answer;
}

EquivalentPrinters::EquivalentPrinters(Config& profile) {
    const String saved = profile.GetGroup();
    profile.SetGroup("devices");
    const std::uint16_t count = profile.GetKeyCount();
    m_lines.resize(count);
    std::unordered_map<String, std::size_t> kinds;
    std::vector<std::size_t> tails;
    for (std::uint16_t i = 0; i < count; ++i) {
        Line& l = m_lines[i];
        l.name = profile.GetKeyName(i);
        l.value = profile.ReadKey(i);
        auto [kind, added] = kinds.emplace(equivalenceKind(l.value), m_heads.size());
        l.kind = kind->second;
        if (added) {
            m_heads.push_back(i);
            tails.push_back(i);
        } else {
            l.prev = tails[l.kind];
            m_lines[l.prev].next = i;
            tails[l.kind] = i;
        }
        m_byName[l.name].push_back(i);
    }
    profile.SetGroup(saved);
}

String EquivalentPrinters::Answer(std::size_t line) const {
    if (m_lines[line].removed) return String();
    const String& name = m_lines[line].name;
    // The printer's own value is that of its name's first line.
    const Line& own = m_lines[m_byName.find(name)->second.front()];
    if (own.value.IsEmpty()) return String();
    for (std::size_t i = m_heads[own.kind]; i != None; i = m_lines[i].next)
        if (m_lines[i].name != name) return m_lines[i].name + "=" + m_lines[i].value;
    return String();
}

void EquivalentPrinters::Remove(const String& name) {
    auto it = m_byName.find(name);
    if (it == m_byName.end()) return;
    for (std::size_t i : it->second) {
        Line& l = m_lines[i];
        if (l.removed) continue;
        l.removed = true;
        if (l.prev == None) m_heads[l.kind] = l.next;
        else m_lines[l.prev].next = l.next;
        if (l.next != None) m_lines[l.next].prev = l.prev;
    }
    m_byName.erase(it);
}
