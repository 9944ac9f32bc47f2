#include "platform/printer/XpDefaults.hpp"

#include "platform/tools/DirEntry.hpp"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

bool canWrite(const String& path) {
    if (path.IsEmpty()) return false;
    struct stat st {};
    if (::stat(path.GetBuffer(), &st) == 0)
        return S_ISREG(st.st_mode) && ::access(path.GetBuffer(), W_OK) == 0;
    DirEntry dir = DirEntry(path).GetPath();
    return dir.IsDirectory() && ::access(dir.GetFull().GetBuffer(), W_OK | X_OK) == 0;
}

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
        if (s_shared->IsReadFailed()) s_bWriteable = false;
    }
    return s_shared;
}

void XpDefaults::release() {
    delete s_shared;  // the destructor writes pending changes
    s_shared = nullptr;
}

namespace {

String trimmedToken(const String& value, std::size_t n) {
    return String(TrimBlanks(value.GetToken(n, ',').view()));
}

}  // namespace

String XpDefaults::checkEquivPrinter(const String& name, const String& entry) {
    String saved = GetGroup();
    SetGroup("devices");
    String own = entry.IsEmpty() ? ReadKey(name) : entry;
    String answer;
    if (!own.IsEmpty()) {
        String driver = trimmedToken(own, 0);
        String port = trimmedToken(own, 1);
        std::uint16_t count = GetKeyCount();
        for (std::uint16_t i = 0; i < count; ++i) {
            String key = GetKeyName(i);
            if (key == name) continue;
            String value = ReadKey(i);
            if (trimmedToken(value, 0) == driver && trimmedToken(value, 1) == port) {
                answer = key + "=" + value;
                break;
            }
        }
    }
    SetGroup(saved);
    return answer;
}
