/*
 * Walks the printer-defaults profile, the driver directory and the font links of one installation
 * and records the problems it finds as Finding values. Checker::Run starts with the installation
 * test, which fills in the paths and the profile pointer that the later steps depend on; when it
 * fails, its one finding is the whole result. The profile object works like a cursor: reads go to
 * the group set last and addInProfile moves it, so a loop that changes group selects its own
 * again. Driver files are parsed through a cache that the printer pass fills first and the
 * directory pass then reuses.
 */
#include "console/ConfigurationCheck.hpp"

#include "fonts/XpdFontManager.hpp"
#include "jobsetup/ConstraintExplanation.hpp"
#include "platform/osl/Process.hpp"
#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/ConfigFile.hpp"
#include "platform/tools/Dir.hpp"
#include "registry/InstallationCheck.hpp"
#include "registry/PrinterRegistry.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace {

const char* const kDevices = "devices";
const char* const kPorts = "ports";
const char* const kCatalogue = "other-devices";
const char* const kWindows = "windows";
const char* const kDeviceKey = "device";

// Words a shell takes as its own before it looks for a program.
const std::set<std::string_view> kShellWords = {
    "!",      "{",     "}",     "case",    "do",     "done",   "elif",  "else",  "esac",  "fi",     "for",
    "if",     "in",    "then",  "until",   "while",  "time",   ".",     ":",     "[",     "alias",  "bg",
    "break",  "cd",    "command", "continue", "echo", "eval",  "exec",  "exit",  "export", "false", "fg",
    "getopts", "hash", "jobs",  "kill",    "local",  "printf", "pwd",   "read",  "readonly", "return", "set",
    "shift",  "test",  "times", "trap",    "true",   "type",   "ulimit", "umask", "unalias", "unset", "wait",
};

// The bytes a word may hold for the shell to take it as it stands: no
// quoting, expansion, redirection, glob, assignment or control operator.
bool plainWordByte(char c) {
    // Bytes from 0x80 up pass, so a program name in UTF-8 counts as plain; the cast is needed
    // because char may be signed and such a byte would then compare as negative. The equals sign
    // is not in the list, so LANG=C is not plain.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./+-:@%,").find(c) != std::string_view::npos || static_cast<unsigned char>(c) >= 0x80;
}

class Checker {
public:
    std::vector<Finding> Run();

private:
    void add(FindingSeverity severity, const char* kind, std::string file, std::size_t line, std::string text) {
        findings.push_back({severity, kind, std::move(file), line, {}, {}, std::move(text)});
    }
    // A problem of the profile's group and key (its line where it has one).
    void addInProfile(FindingSeverity severity, const char* kind, const String& group, const String& key,
                      std::string text) {
        // GetKeyLine looks in the current group, so the group has to be set first. It stays set
        // afterwards, which a caller that goes on reading must allow for.
        profile->SetGroup(group);
        findings.push_back({severity, kind, profileFile, profile->GetKeyLine(key), group.str(), key.str(),
                            std::move(text)});
    }

    bool checkInstallationAndProfile();
    void checkPrinters();
    void checkDefaultPrinter();
    void checkDuplicates();
    void checkSetupValues(const String& printer, const String& driver, const String& port,
                          const PPDParser& parser);
    void checkDriverFiles();
    void checkCatalogue();
    void checkFonts();

    // The driver file of a driver name as the printer layer looks it up:
    // "<name>.PPD", else "<name>.PS", in the driver directory; empty when
    // neither exists.
    std::string driverFile(const String& name) const;
    // The file parsed once; null when it gives no parser (whyNot says why).
    const PPDParser* parsed(const std::string& file, std::string* whyNot = nullptr);

    std::vector<Finding> findings;
    XpDefaults* profile = nullptr;  // the shared object (not owned)
    std::string profileFile;
    std::string xppath;
    std::string driverDir;
    // A failed parse is kept as well, with a null parser and its reason, so a bad file is not
    // parsed again for the next printer.
    struct Parse {
        std::unique_ptr<PPDParser> parser;
        std::string whyNot;
    };
    std::map<std::string, Parse> parses;
    // Driver files a printer's finding already names as unusable.
    std::set<std::string> reportedFiles;
};

std::vector<Finding> Checker::Run() {
    if (!checkInstallationAndProfile()) return findings;
    checkPrinters();
    checkDefaultPrinter();
    checkDuplicates();
    checkDriverFiles();
    checkCatalogue();
    checkFonts();
    return findings;
}

bool Checker::checkInstallationAndProfile() {
    const char* env = std::getenv("XPPATH");
    xppath = env ? env : "";
    const InstallationProblem problem = checkInstallation(String(xppath));
    const String inUse = XpDefaults::getProfileName(true);
    profileFile = inUse.str();
    // A private copy in use stands in for the installation's file; the
    // driver directory and the fonts still need XPPATH.
    const bool privateCopy = !profileFile.empty() && DirEntry(inUse).Exists() && profileFile != xppath + "/Xpdefaults";
    // NoProfile is the one problem a private copy makes up for; with another problem the run ends
    // even if such a copy is in use.
    if (problem != InstallationProblem::None &&
        !(problem == InstallationProblem::NoProfile && privateCopy)) {
        add(FindingSeverity::Error, "installation", xppath, 0,
            describeInstallationProblem(problem, String(xppath)).str());
        return false;
    }
    driverDir = xppath + "/ppds";
    profile = XpDefaults::getXpDefaults();
    if (profile->IsReadFailed()) {
        add(FindingSeverity::Error, "installation", profileFile, 0,
            "the printer-defaults file cannot be read: " + profile->GetError().str());
        return false;
    }
    return true;
}

// A name that is empty, holds a slash or is a dot name gives the same empty result as a file that
// is not there, so the callers report both cases as a missing driver.
std::string Checker::driverFile(const String& name) const {
    // As the printer layer looks it up: a base name, never a path.
    if (name.IsEmpty() || name.Search('/') != String::NotFound || name == "." || name == "..") return {};
    // The order decides when both files exist: for LASER with LASER.PPD and LASER.PS present, the
    // first is returned and the second is seen just by checkDriverFiles.
    for (const char* ext : {".PPD", ".PS"}) {
        const std::string file = driverDir + "/" + name.str() + ext;
        if (FileStat(DirEntry(String(file)), true).Exists()) return file;
    }
    return {};
}

// The parser stays owned by the cache. Map entries do not move when others are added, so the
// returned pointer holds as long as the Checker does. The key is the path as text: one file under
// two spellings is parsed twice.
const PPDParser* Checker::parsed(const std::string& file, std::string* whyNot) {
    auto it = parses.find(file);
    if (it == parses.end()) {
        Parse p;
        String why;
        p.parser = PPDParser::parseFile(String(file), &why);
        p.whyNot = why.str();
        it = parses.emplace(file, std::move(p)).first;
    }
    if (whyNot) *whyNot = it->second.whyNot;
    return it->second.parser.get();
}

void Checker::checkPrinters() {
    profile->SetGroup(kDevices);
    const std::uint16_t count = profile->GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        // The body moves the profile to [ports] and to setup groups, and the reads by index below
        // would then pick keys of the wrong group.
        profile->SetGroup(kDevices);
        const String name = profile->GetKeyName(i);
        const String entry = profile->ReadKey(i);
        // For an entry "LASER 600, lp1" the part before the comma is "LASER 600" and its first
        // word LASER is the driver; the port is " lp1" without its blank.
        const String driver = entry.GetToken(0, ',').GetToken(0, ' ');
        const String port = String(TrimBlanks(entry.GetToken(1, ',').view()));
        const std::string printer = "printer " + name.str() + ": ";

        const std::string file = driverFile(driver);
        if (file.empty()) {
            addInProfile(FindingSeverity::Error, "driver-missing", kDevices, name,
                         printer + "its driver " + driver.str() + " has no file " + driverDir + "/" + driver.str() +
                             ".PPD (or .PS)");
        } else {
            std::string why;
            const PPDParser* parser = parsed(file, &why);
            if (!parser) {
                // Remembered so that checkDriverFiles does not report the file a second time. A
                // further printer that uses it still gets its own finding here.
                reportedFiles.insert(file);
                addInProfile(FindingSeverity::Error, "driver-unreadable", kDevices, name,
                             printer + "its driver file cannot be used: " + why);
            } else {
                checkSetupValues(name, driver, port, *parser);
            }
        }

        // The port is tested even when the driver failed, so one printer can give more than one
        // finding.
        profile->SetGroup(kPorts);
        const String command = String(TrimBlanks(profile->ReadKey(port).view()));
        if (command.IsEmpty()) {
            addInProfile(FindingSeverity::Error, "port-no-command", kDevices, name,
                         printer + "its port \"" + port.str() + "\" has no command in [ports]");
            continue;
        }
        const std::string program = PortProgram(command.str());
        // An empty program means the command's first word cannot be judged without a shell, so
        // nothing is reported; silence here does not prove the program is there. Printers that
        // share a port each add a finding at the same [ports] key.
        if (!program.empty() && Process::FindProgram(program).empty())
            addInProfile(FindingSeverity::Warning, "port-program-missing", kPorts, port,
                         printer + "the program \"" + program + "\" of its port " + port.str() +
                             " is not on the search path");
    }
}

// Compares two copies of the port: the third field of the device value and the second field of the
// printer's [devices] entry. With "Office,LASER,lp1" as the device and "LASER,lp2" as the entry,
// stored is lp1, port is lp2 and a warning follows. Having no default printer is not a problem.
void Checker::checkDefaultPrinter() {
    profile->SetGroup(kWindows);
    const String device = profile->ReadKey(String(kDeviceKey));
    const String name = device.GetToken(0, ',');
    if (name.IsEmpty()) return;
    profile->SetGroup(kDevices);
    if (!profile->HasKey(name)) {
        addInProfile(FindingSeverity::Error, "default-missing", kWindows, kDeviceKey,
                     "the default printer " + name.str() + " is not in [devices]");
        return;
    }
    const String stored = String(TrimBlanks(device.GetToken(2, ',').view()));
    const String port = String(TrimBlanks(profile->ReadKey(name).GetToken(1, ',').view()));
    if (stored != port)
        addInProfile(FindingSeverity::Warning, "default-port-differs", kWindows, kDeviceKey,
                     "the default printer " + name.str() + " is stored with the port \"" + stored.str() +
                         "\", its entry has \"" + port.str() + "\"");
}

void Checker::checkDuplicates() {
    profile->SetGroup(kWindows);
    const String defaultName = profile->ReadKey(String(kDeviceKey)).GetToken(0, ',');
    for (const PrinterRegistry::Redundant& r : PrinterRegistry::FindRedundancies(*profile, defaultName))
        addInProfile(FindingSeverity::Warning, "printer-duplicate", kDevices, r.name,
                     "printer " + r.name.str() + ": same driver and port as " + r.equalTo.str() +
                         "; the start-up clean-up removes it");
}

// Works in two passes. The first matches each stored option with the PPD and collects the keys
// whose value it offers; the second loads the group into a PPDContext and asks it whether those
// values go together. The group is named by driver and port, so printers that share both are
// checked against the same group and each gets the findings.
void Checker::checkSetupValues(const String& printer, const String& driver, const String& port,
                               const PPDParser& parser) {
    const String group = qem_PrinterExport::getSetupGroup(driver, port);
    if (!profile->HasGroup(group)) return;
    const std::string who = "printer " + printer.str() + ": ";
    const std::string prefix = setupsection::OptionPrefix;
    profile->SetGroup(group);
    std::vector<const PPDKey*> stored;  // the option keys the group holds with a value the PPD offers
    const std::uint16_t count = profile->GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        profile->SetGroup(group);
        const String key = profile->GetKeyName(i);
        if (!key.StartsWith(String(prefix))) continue;
        const String option = profile->ReadKey(i);
        const PPDKey* ppdKey = parser.getKey(key.Copy(prefix.size()));
        // A key the PPD has but does not mark as a UI key counts as unknown too.
        if (!ppdKey || !ppdKey->isUIKey()) {
            addInProfile(FindingSeverity::Warning, "setup-option-unknown", group, key,
                         who + "the PPD offers no option " + key.Copy(prefix.size()).str());
        } else if (!option.IsEmpty() && !ppdKey->getValue(option)) {
            addInProfile(FindingSeverity::Warning, "setup-option-unknown", group, key,
                         who + "the PPD's option " + ppdKey->getName().str() + " has no choice " + option.str());
        } else if (!option.IsEmpty()) {
            // An empty value comes to none of the branches: it is not reported and not tested
            // against the constraints.
            stored.push_back(ppdKey);
        }
    }
    // The stored values as the setup reads them; a pair of them that the
    // constraints forbid is told once, at the first of the two in the group.
    XQemPrinterSetup setup{};
    // A new context for each call keeps the values of a printer checked earlier out of this one.
    PPDContext context(&parser);
    profile->SetGroup(group);
    setupsection::readGroup(*profile, setup, context);
    // Holds each pair with the lower pointer first. If A and B exclude each other, A reports the
    // pair {A, B}; when B's turn comes, min and max give the same pair, the insert fails and B is
    // skipped.
    std::set<std::pair<const PPDKey*, const PPDKey*>> told;
    for (const PPDKey* key : stored) {
        // Taken from the context, not from the profile text, so the test sees what readGroup made
        // of the stored values; a key left without a value is skipped.
        const PPDValue* value = context.getValue(key);
        if (!value || context.checkConstraints(key, value)) continue;
        const PPDKey* other = nullptr;
        const PPDValue* otherValue = nullptr;
        // The search does not stop at a match, so the last reason that refuses the value names the
        // other option.
        for (const ConstraintExplanation::Reason& reason : ConstraintExplanation::Explain(context, key))
            if (std::find(reason.refused.begin(), reason.refused.end(), value) != reason.refused.end()) {
                other = reason.otherKey;
                otherValue = reason.otherValue;
            }
        // Without a known partner there is no pair to remember, so such a finding is added for
        // each key concerned.
        if (other && !told.insert({std::min(key, other), std::max(key, other)}).second) continue;
        const std::string why = other && otherValue ? " while " + other->getName().str() + " is " +
                                                          otherValue->getOption().str()
                                                    : " together with the other stored values";
        addInProfile(FindingSeverity::Warning, "setup-constraint", group, String(prefix) + key->getName(),
                     who + key->getName().str() + "=" + value->getOption().str() +
                         " is forbidden by the PPD's constraints" + why + " (" + parser.getFileName().str() + ")");
    }
}

// Runs after checkPrinters because it relies on reportedFiles: a bad file that a printer uses is
// told with the printer, one that no printer uses is told here.
void Checker::checkDriverFiles() {
    const DirEntry dir{String(driverDir)};
    if (!dir.IsDirectory()) return;
    const Dir listing(dir);
    for (std::size_t i = 0; i < listing.Count(); ++i) {
        const String ext = listing[i].GetExtension();
        if ((ext != "PPD" && ext != "PS") || !listing.IsRegularFile(i)) continue;
        const std::string file = listing[i].GetFull().str();
        std::string why;
        const PPDParser* parser = parsed(file, &why);
        if (!parser) {
            if (!reportedFiles.count(file))
                add(FindingSeverity::Error, "ppd-unreadable", file, 0, "the driver file cannot be used: " + why);
            continue;
        }
        const PPDParser::Fault& fault = parser->getFirstFault();
        // The first fault is placed in the file it names itself, with its line; the warnings that
        // follow have no line and are placed in the listed file.
        if (!fault.file.IsEmpty())
            add(FindingSeverity::Warning, "ppd-syntax", fault.file.str(), fault.line, fault.text.str());
        for (const String& cut : parser->getWarnings()) add(FindingSeverity::Warning, "ppd-syntax", file, 0, cut.str());
    }
}

// Looks just for the driver file's existence; whether a file parses is settled by
// checkDriverFiles.
void Checker::checkCatalogue() {
    profile->SetGroup(kCatalogue);
    const std::uint16_t count = profile->GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        profile->SetGroup(kCatalogue);
        const String name = profile->GetKeyName(i);
        const String driver = profile->ReadKey(i).GetToken(0, ',').GetToken(0, ' ');
        if (driverFile(driver).empty())
            addInProfile(FindingSeverity::Warning, "catalogue-driver-missing", kCatalogue, name,
                         "the catalogue entry " + name.str() + " names the driver " + driver.str() +
                             ", which has no file in " + driverDir);
    }
}

// Goes from the font entries to the directories where the fonts lie, then to the index in each,
// and last to psstd.fonts. A dead font is reported and left out, so its directory is not examined
// on its account.
void Checker::checkFonts() {
    namespace fs = std::filesystem;
    const std::string linkDir = xppath + "/pssoftfonts";
    // The installed fonts and their links, by the clean-up's own rule.
    std::vector<std::string> fontDirs;  // where the fonts that are there lie, in order
    for (const DirEntry& font : XpdFontManager::InstalledFontEntries()) {
        const DirEntry metric = XpdFontManager::MetricEntryOf(font);
        if (XpdFontManager::IsDeadFont(font, metric)) {
            add(FindingSeverity::Warning, "font-link-dead", font.GetFull().str(), 0,
                "the installed font's link or its metric entry " + metric.GetFull().str() +
                    " is missing or leads nowhere; the font clean-up removes the font");
            continue;
        }
        // With an error code the calls below do not throw. If the link cannot be examined or read,
        // dir ends up as the directory of the entry itself.
        std::error_code ec;
        const fs::path entry(font.GetFull().str());
        fs::path dir = entry.parent_path();
        if (fs::is_symlink(fs::symlink_status(entry, ec))) {
            const fs::path target = fs::read_symlink(entry, ec);
            // Follows one link. A relative target counts from the link's directory:
            // /x/pssoftfonts/a.pfb pointing to ../type1/a.pfb gives /x/pssoftfonts/../type1, while
            // the target /f/a.pfb gives /f. The dots are not resolved.
            dir = (target.is_absolute() ? target : entry.parent_path() / target).parent_path();
        }
        if (std::find(fontDirs.begin(), fontDirs.end(), dir.string()) == fontDirs.end())
            fontDirs.push_back(dir.string());
    }
    // The fonts.dir of each of those directories, read as the manager reads it.
    for (const std::string& dir : fontDirs) {
        const XpdFontManager::FontsDirIndex index = XpdFontManager::ReadFontsDir(String(dir));
        const std::string file = dir + "/fonts.dir";
        if (!index.error.IsEmpty())
            add(FindingSeverity::Warning, "fonts-dir-unreadable", file, 0,
                "the font index cannot be read: " + index.error.str());
        else if (index.lines.size() != index.count)
            add(FindingSeverity::Warning, "fonts-dir-count", file, 1,
                "the first line gives " + std::to_string(index.count) + " entries, the file holds " +
                    std::to_string(index.lines.size()));
    }
    // psstd.fonts: an entry whose key no font entry of pssoftfonts has.
    const std::string list = xppath + "/psstd.fonts";
    const ConfigFileContent content = ConfigFile::Read(String(list));
    std::string_view text = content.data;
    for (std::size_t line = 1; !text.empty(); ++line) {
        const std::size_t end = text.find('\n');
        const String entry(text.substr(0, end));
        // A last line without a newline takes the rest. Adding 1 to npos would give 0, remove
        // nothing and keep the loop running for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (entry.StartsWith(String("#"))) continue;
        const String key = XpdFontManager::PSStdKey(entry);
        if (key.IsEmpty()) continue;
        bool found = false;
        for (const char* ext : {".pfb", ".pfa"})
            found = found || FileStat(DirEntry(String(linkDir + "/" + key.str() + ext)), false).Exists();
        if (!found)
            add(FindingSeverity::Warning, "psstd-font-missing", list, line,
                "the entry " + key.str() + " names no installed font (" + linkDir + "/" + key.str() +
                    ".pfb or .pfa)");
    }
}

}  // namespace

std::string Finding::Place() const { return line ? file + ":" + std::to_string(line) : file; }

const char* SeverityName(FindingSeverity severity) {
    return severity == FindingSeverity::Error ? "error" : "warning";
}

std::vector<Finding> CheckConfiguration() { return Checker().Run(); }

int CheckStatus(const std::vector<Finding>& findings) {
    int status = 0;
    // Taking the maximum makes the order irrelevant: warning, error, warning goes 1, 2, 2.
    for (const Finding& f : findings) status = std::max(status, f.severity == FindingSeverity::Error ? 2 : 1);
    return status;
}

// For "  lpr -Plaser" start is 2, end is 5 and the result is lpr. "LANG=C lpr" fails at the equals
// sign and "echo x" begins with a shell word, so both give an empty string.
std::string PortProgram(const std::string& command) {
    std::size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    std::size_t end = command.find_first_of(" \t\n", start);
    const std::string word = command.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char c : word)
        if (!plainWordByte(c)) return {};
    if (kShellWords.count(word)) return {};
    return word;
}
