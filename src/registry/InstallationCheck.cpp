#include "registry/InstallationCheck.hpp"

#include "platform/tools/DirEntry.hpp"
#include "registry/RegistryTexts.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

enum class Answer { Unknown, Yes, No };
Answer s_answer = Answer::Unknown;

InstallationCheckReporter& reporter() {
    static InstallationCheckReporter r;
    return r;
}

void reportToStandardError(const String& xppath) {
    std::fprintf(stderr, "kestrel: no printer-defaults file Xpdefaults in the directory \"%s\" (XPPATH)\n",
                 xppath.GetBuffer());
}

}  // namespace

bool isXPPATH(bool warn) {
    const char* env = std::getenv("XPPATH");
    String xppath(env ? env : "");
    if (s_answer == Answer::Unknown) {
        bool exists = !xppath.IsEmpty() && DirEntry(xppath + "/Xpdefaults").Exists();
        s_answer = exists ? Answer::Yes : Answer::No;
    }
    if (s_answer == Answer::No && warn) {
        if (reporter())
            reporter()(RegistryText::NoInstallation, RegistryText::TitleInstallation, {xppath});
        else
            reportToStandardError(xppath);
    }
    return s_answer == Answer::Yes;
}

void setInstallationCheckReporter(InstallationCheckReporter r) {
    reporter() = std::move(r);
}

void installation_check_detail::reset() {
    s_answer = Answer::Unknown;
}
