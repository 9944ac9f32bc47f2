/*
 * Finds out whether XPPATH leads to a printer-defaults file and turns a failure into a text number
 * or an English sentence. isXPPATH drives the rest: it runs checkInstallation once, keeps the
 * result in s_problem and answers from there. A warning goes to the installed reporter as numbers,
 * or to standard error as the sentence.
 */
#include "registry/InstallationCheck.hpp"

#include "platform/tools/DirEntry.hpp"
#include "registry/RegistryTexts.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The problem found by the first check, remembered for the process.
std::optional<InstallationProblem> s_problem;

// Built on first use, so a reporter can be set even during static initialization. It starts empty,
// which isXPPATH takes as the order to print.
InstallationCheckReporter& reporter() {
    static InstallationCheckReporter r;
    return r;
}

}  // namespace

InstallationProblem checkInstallation(const String& xppath) {
    if (xppath.IsEmpty()) return InstallationProblem::Unset;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory passes. A path that exists but lies
    // behind an unsearchable directory fails here too.
    if (::stat(xppath.GetBuffer(), &st) != 0) return InstallationProblem::NoSuchDirectory;
    if (!S_ISDIR(st.st_mode)) return InstallationProblem::NotADirectory;
    // Existence only: whether the file can be read or written is the
    // profile's own question.
    return DirEntry(xppath + "/Xpdefaults").Exists() ? InstallationProblem::None : InstallationProblem::NoProfile;
}

int installationProblemText(InstallationProblem problem) {
    switch (problem) {
    case InstallationProblem::None: return 0;
    case InstallationProblem::Unset: return RegistryText::XppathUnset;
    case InstallationProblem::NoSuchDirectory: return RegistryText::XppathMissing;
    case InstallationProblem::NotADirectory: return RegistryText::XppathNotADirectory;
    case InstallationProblem::NoProfile: return RegistryText::NoInstallation;
    }
    // Reached only by a value that is none of the enumerators.
    return 0;
}

String describeInstallationProblem(InstallationProblem problem, const String& xppath) {
    const char* text = "";
    switch (problem) {
    case InstallationProblem::None: return String();
    case InstallationProblem::Unset:
        text = "XPPATH is not set: it names the printer configuration directory";
        break;
    case InstallationProblem::NoSuchDirectory:
        text = "the directory \"%s\" (XPPATH) does not exist or cannot be reached";
        break;
    case InstallationProblem::NotADirectory:
        text = "\"%s\" (XPPATH) is not a directory: XPPATH names the directory that holds Xpdefaults";
        break;
    case InstallationProblem::NoProfile:
        text = "no printer-defaults file Xpdefaults in the directory \"%s\" (XPPATH)";
        break;
    }
    return String(text).Format({xppath});
}

bool isXPPATH(bool warn) {
    const char* env = std::getenv("XPPATH");
    String xppath(env ? env : "");
    // Only the result is kept, while the path is read on each call: if XPPATH was unset at first
    // and is set later, the answer stays Unset.
    if (!s_problem) s_problem = checkInstallation(xppath);
    if (*s_problem != InstallationProblem::None && warn) {
        if (reporter())
            reporter()(installationProblemText(*s_problem), RegistryText::TitleInstallation, {xppath});
        else
            std::fprintf(stderr, "kestrel: %s\n", describeInstallationProblem(*s_problem, xppath).GetBuffer());
    }
    return *s_problem == InstallationProblem::None;
}

void setInstallationCheckReporter(InstallationCheckReporter r) {
    reporter() = std::move(r);
}

void installation_check_detail::reset() {
    // The next isXPPATH call looks at the file system again; the reporter stays installed.
    s_problem.reset();
}
