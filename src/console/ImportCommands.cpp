#include "console/RegistryCommands.hpp"

#include "admin/PPDImportDialog.hpp"
#include "common/MessageBoxes.hpp"
#include "console/DryRun.hpp"
#include "console/RegistryRun.hpp"
#include "console/ScratchDirectory.hpp"
#include "console/ScopedVariable.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/ConfigFile.hpp"
#include "platform/tools/DirEntry.hpp"
#include "registry/DefaultsFetch.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

constexpr long TEXT_REPLACE_DRIVER = 1027;  // the import's question: replace an installed driver?

String configDirectory() {
    const char* path = std::getenv("XPPATH");
    return String(path ? path : "");
}

// The content of a file, or nothing when it does not exist.
std::optional<std::string> fileContent(const String& path) {
    const ConfigFileContent content = ConfigFile::Read(path);
    if (!content.identity.exists) return std::nullopt;
    return content.data;
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << data;
    return static_cast<bool>(file.flush());
}

// The fetch on a scratch copy of the two printer-defaults files (the
// installation's, with the edits pending in the shared profile, and the
// private copy, when there is one): it asks its questions and changes the
// copies as it would change the files. Answers the diff of each file and
// whether the fetch succeeded.
struct ScratchFetch {
    std::string diff;
    bool succeeded = false;
};

ScratchFetch fetchOnScratchCopy(RegistryRun& r) {
    ScratchFetch result;
    std::error_code ec;
    const ScratchDirectory directory("kestrel-fetch");
    const std::filesystem::path& scratch = directory.Path();
    std::filesystem::create_directories(scratch / "xprinter", ec);
    std::filesystem::create_directories(scratch / "home", ec);
    const String system = XpDefaults::getSystemProfileName();
    const String own = XpDefaults::getPrivateProfileName();
    const String inUse = XpDefaults::getProfileName();
    const std::optional<std::string> systemBefore = fileContent(system);
    const std::optional<std::string> ownBefore = own.IsEmpty() ? std::nullopt : fileContent(own);
    const std::string pending = XpDefaults::getXpDefaults()->PendingContent();
    const std::string scratchSystem = (scratch / "xprinter" / "Xpdefaults").string();
    const std::string scratchOwn = (scratch / "home" / ".Xpdefaults").string();
    bool copied = !scratch.empty() && !ec;
    if (systemBefore) copied = copied && writeFile(scratchSystem, inUse == system ? pending : *systemBefore);
    if (ownBefore) copied = copied && writeFile(scratchOwn, inUse == own ? pending : *ownBefore);
    XpDefaults::getXpDefaults()->Discard();
    XpDefaults::release();
    if (!copied) {
        r.Fail("no scratch copy of the printer-defaults files could be made in " + scratch.string());
    } else {
        ScopedVariable xppath("XPPATH", (scratch / "xprinter").string());
        ScopedVariable home("HOME", (scratch / "home").string());
        XpDefaults::getProfileName(true);
        DefaultsFetch fetch(r.owner, r.registry);
        fetch.Run();
        result.succeeded = XpDefaults::release() && !r.run.driver.ErrorShown();
        const auto diffOf = [&](const std::optional<std::string>& before, const std::string& copy, const String& name) {
            const std::optional<std::string> after = fileContent(String(copy));
            if (before == after) return std::string();
            return UnifiedDiff(before.value_or(""), after.value_or(""), before ? name.str() : "/dev/null",
                               after ? name.str() : "/dev/null");
        };
        result.diff = diffOf(systemBefore, scratchSystem, system) + diffOf(ownBefore, scratchOwn, own);
    }
    XpDefaults::getProfileName(true);
    return result;
}

// Where the import puts a driver file.
DirEntry installedTarget(const String& source) {
    return DirEntry(configDirectory() + "/ppds/" + PPDImportDialog::DriverFileName(DirEntry(source)));
}

// The driver directory copied into a scratch configuration directory, which
// XPPATH names while the object lives: an import there asks what it would
// ask and copies what it would copy, and the catalogue rebuilt from it holds
// what the real one would. Each driver is linked where it can be, else
// copied (the catalogue takes only regular files).
class ScratchDrivers {
public:
    ScratchDrivers() : m_directory("kestrel-import") {
        std::error_code ec;
        const std::filesystem::path ppds = m_directory.Path() / "ppds";
        m_ok = !m_directory.Path().empty() && std::filesystem::create_directory(ppds, ec);
        const std::filesystem::path installed = std::string(PrinterRegistry::DriverDirectory().str());
        for (const auto& entry : std::filesystem::directory_iterator(installed, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::filesystem::path target = ppds / entry.path().filename();
            std::error_code linkError;
            std::filesystem::create_hard_link(entry.path(), target, linkError);
            if (linkError) m_ok = std::filesystem::copy_file(entry.path(), target, ec) && m_ok;
        }
        if (m_ok) m_xppath.emplace("XPPATH", m_directory.Path().string());
    }
    bool Ok() const { return m_ok; }
    // The driver file a run put in the scratch directory, when it holds the
    // source's bytes.
    bool Holds(const String& source) const {
        const String copy = String((m_directory.Path() / "ppds").string()) + "/" +
                            PPDImportDialog::DriverFileName(DirEntry(source));
        return fileContent(copy) == fileContent(source);
    }

private:
    ScratchDirectory m_directory;
    bool m_ok = false;
    std::optional<ScopedVariable> m_xppath;
};

}  // namespace

int RunImportPpdCommand(CommandRun& run) {
    RegistryRun r(run);
    const DirEntry source = DirEntry(String(run.words[0])).Abs();
    if (!source.IsDirectory()) {
        r.Fail("\"" + run.words[0] + "\" is not a directory");
        return r.Finish();
    }
    if (!r.Load()) return r.Finish();
    const std::set<std::string> wanted(run.words.begin() + 1, run.words.end());
    std::set<std::string> found;
    std::vector<String> chosen;  // the source files selected
    // The dialog lists the source directory; the named files (all without
    // names) are selected and OK copies them, as the user would.
    run.driver.OnDialog<PPDImportDialog>([&](PPDImportDialog& dialog) {
        dialog.Import(source.GetFull());
        MultiListBox& list = dialog.GetDriverList();
        for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) {
            const auto* path = static_cast<const String*>(list.GetEntryData(i));
            if (!path) continue;
            const std::string file = DirEntry(*path).GetName().str();
            if (!wanted.empty() && !wanted.count(file)) continue;
            found.insert(file);
            chosen.push_back(*path);
            list.SelectEntryPos(i);
        }
        bool complete = !chosen.empty() && (wanted.empty() || found.size() == wanted.size());
        // Without an answer the question about replacing an installed
        // driver stops the command before the first file is copied.
        if (complete && run.driver.Policy() == AnswerPolicy::Stop) {
            for (const String& file : chosen) {
                const DirEntry target = installedTarget(file);
                if (target.Exists() && target.Abs() != DirEntry(file).Abs()) {
                    AskYesNo(nullptr, MessageText(TEXT_REPLACE_DRIVER, {target.GetFull()}), MessageTitle::Confirm, RET_NO);
                    complete = false;
                    break;
                }
            }
        }
        if (complete && (run.MayWrite() || (run.dryRun && !run.driver.QuestionUnanswered())))
            dialog.GetOKButton().Click();
        else dialog.GetCancelButton().Click();
    });
    const std::vector<String> before = RegistryRun::Keys("other-devices");
    const String installedDrivers = PrinterRegistry::DriverDirectory();
    // Under --dry-run the import runs on a scratch copy of the driver
    // directory, so the diff shows the catalogue entries it would add.
    std::optional<ScratchDrivers> scratch;
    if (run.dryRun) scratch.emplace();
    if (scratch && !scratch->Ok()) {
        r.Fail("no scratch copy of the driver directory could be made");
        return r.Finish();
    }
    PPDImportDialog dialog(nullptr, configDirectory());
    const bool copied = dialog.Execute() != 0;
    if (copied) r.registry.UpdateOtherDevices();
    std::vector<String> missing;
    for (const std::string& file : wanted)
        if (!found.count(file)) missing.emplace_back(file);
    if (chosen.empty() && wanted.empty()) {
        r.Fail("there are no drivers in " + source.GetFull().str());
    } else if (!missing.empty()) {
        r.Fail("there is no driver file " + RegistryRun::Joined(missing) + " in " + source.GetFull().str());
    } else if (!copied) {
        if (!run.driver.QuestionUnanswered()) r.Fail("no driver was imported");
    } else {
        if (scratch) {
            // What OK copied into the scratch directory it would copy (a
            // file with the installed one's bytes changes nothing).
            for (const String& file : chosen) {
                const DirEntry target(installedDrivers + "/" + PPDImportDialog::DriverFileName(DirEntry(file)));
                const std::optional<std::string> installed = fileContent(target.GetFull());
                if (!scratch->Holds(file) || installed == fileContent(file)) continue;
                r.Report("copy " + file.str() + " to " + target.GetFull().str() +
                         (installed ? " (replacing the installed file)" : ""));
            }
        }
        for (const String& driver : RegistryRun::Keys("other-devices"))
            if (std::find(before.begin(), before.end(), driver) == before.end())
                r.Report("installed the driver " + driver.str());
    }
    scratch.reset();
    return r.Finish();
}

int RunFetchCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.Load()) return r.Finish();
    const bool makesCopy = !XpDefaults::s_bPrivate;
    // The fetch writes the files itself: it runs on a scratch copy first,
    // which asks its questions and shows its changes; the files themselves
    // are fetched into only when every question was answered and nothing
    // failed there.
    const ScratchFetch scratch = fetchOnScratchCopy(r);
    if (!scratch.succeeded || run.driver.QuestionUnanswered() || !run.MayWrite()) {
        if (scratch.succeeded && run.dryRun && !run.driver.QuestionUnanswered()) {
            if (scratch.diff.empty()) std::fprintf(stderr, "kestrel-admin: the fetch would change nothing\n");
            std::fputs(scratch.diff.c_str(), run.out);
        }
        if (!scratch.succeeded) r.Fail("nothing was fetched");
        return r.Finish();
    }
    {
        // The same answers again, not printed twice.
        std::FILE* quiet = std::tmpfile();
        ConsoleDriver again(run.driver.Policy(), quiet ? quiet : stderr);
        // The start's question about duplicates gets the answer it got.
        r.registry.Load(true);
        DefaultsFetch fetch(r.owner, r.registry);
        fetch.Run();
        const bool written = XpDefaults::release();
        if (!written || again.ErrorShown()) {
            for (const ConsoleDriver::Message& m : again.Messages()) std::fprintf(stderr, "kestrel-admin: %s\n", m.text.c_str());
            r.Fail("the fetch failed" + (written ? std::string() : ": " + XpDefaults::getReleaseError().str()));
        }
        if (quiet) std::fclose(quiet);
    }
    r.Report(makesCopy ? "made the private copy " + XpDefaults::getPrivateProfileName().str()
                       : "merged the installation's printer defaults into " + XpDefaults::getProfileName().str());
    return r.Finish();
}
