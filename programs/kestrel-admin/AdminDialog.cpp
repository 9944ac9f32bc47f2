#include "AdminDialog.hpp"

#include "admin/XpDialog.hpp"
#include "common/Language.hpp"
#include "common/MessageBoxes.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/MessBox.hpp"
#include "platform/toolkit/qt/InstallPresenter.hpp"
#include "registry/DriverScan.hpp"
#include "registry/PrinterRegistry.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Chooses the window system: the one the environment names, falling back to
// drawing off the screen when it cannot be reached, so that the program never
// stops on a missing display.
void choosePlatform() {
    if (isSet("QT_QPA_PLATFORM"))
        return;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "kestrel-admin: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    setenv("QT_QPA_PLATFORM", isSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    // A display that cannot be opened is said in one line of our own (see
    // RunAdminDialog), not in the window system plugins' messages.
    if (!isSet("QT_LOGGING_RULES"))
        setenv("QT_LOGGING_RULES", "qt.qpa.xcb=false;qt.qpa.plugin=false;qt.qpa.wayland=false", 1);
}

// The display the environment names, for messages.
std::string displayName() {
    if (isSet("WAYLAND_DISPLAY")) return std::getenv("WAYLAND_DISPLAY");
    return isSet("DISPLAY") ? std::getenv("DISPLAY") : "";
}

// While the dialog is built off the screen nobody can answer its questions:
// each message is printed and answered with its preselected button (a
// question about duplicate printers keeps them, No being preselected).
class ConsoleAnswers : public ModalDriver {
public:
    short RunDialog(ModalDialog&) override { return RET_CANCEL; }
    short RunMessBox(MessBox& box) override {
        std::fprintf(stderr, "kestrel-admin: %s: %s\n", box.GetText().GetBuffer(), box.GetMessText().GetBuffer());
        return box.GetDefaultResult();
    }
};

// Where the picture goes when the caller names no file: one place per user,
// kestrel/kestrel-admin.png in the user's cache directory ($XDG_CACHE_HOME,
// else ~/.cache), made private when it is created. Empty when it cannot be
// made.
std::string pictureLocation() {
    std::string cache;
    if (isSet("XDG_CACHE_HOME") && std::getenv("XDG_CACHE_HOME")[0] == '/')
        cache = std::getenv("XDG_CACHE_HOME");
    else if (isSet("HOME"))
        cache = std::string(std::getenv("HOME")) + "/.cache";
    else
        return std::string();
    const std::string dir = cache + "/kestrel";
    for (const std::string& d : {cache, dir})
        if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) return std::string();
    return dir + "/kestrel-admin.png";
}

// Deletes the dialog, which writes the printer-defaults file (and shows an
// error box when that fails); false when the write failed.
bool closeDialog(XpDialog* dialog) {
    delete dialog;
    if (XpDefaults::getReleaseError().IsEmpty()) return true;
    std::fprintf(stderr, "kestrel-admin: the printer settings file %s was not saved: %s\n",
                 XpDefaults::getProfileName().GetBuffer(), XpDefaults::getReleaseError().GetBuffer());
    return false;
}

// A picture file can be made only in a directory that exists: a mistyped
// path is refused with the reason rather than created.
bool pictureDirectoryExists(const std::string& file) {
    const std::string::size_type slash = file.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        if (errno == ENOENT)
            std::fprintf(stderr, "kestrel-admin: cannot save the picture %s: the directory %s does not exist\n",
                         file.c_str(), dir.c_str());
        else
            std::fprintf(stderr, "kestrel-admin: cannot save the picture %s: %s: %s\n", file.c_str(), dir.c_str(),
                         std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "kestrel-admin: cannot save the picture %s: %s is not a directory\n", file.c_str(),
                     dir.c_str());
        return false;
    }
    return true;
}

// Builds the dialog without running it and saves its picture; with
// onScreen false it says that there is no display to show it on.
int savePicture(bool advanced, const char* pictureFile, bool onScreen) {
    // Built without the presenter, so that its questions go to the console.
    Presenter* presenter = Application::GetPresenter();
    ConsoleAnswers answers;
    Application::SetPresenter(nullptr);
    ModalDriver* previous = Application::GetModalDriver();
    Application::SetModalDriver(&answers);
    // The dialog waits for the drivers read ahead; the first drawing's
    // slow part is done before.
    kestrel::qt::PreparePainting();
    XpDialog* dialog = XpDialog::Create(nullptr, advanced);
    Application::SetModalDriver(previous);
    Application::SetPresenter(presenter);

    const std::string path = pictureFile && *pictureFile ? std::string(pictureFile) : pictureLocation();
    bool saved = false;
    if (path.empty())
        std::fprintf(stderr, "kestrel-admin: found no place to save the dialog's picture\n");
    else
        saved = kestrel::qt::SaveWindowPicture(*dialog, String(path));
    if (saved && onScreen)
        std::printf("The administration dialog's picture is in\n  %s\n", path.c_str());
    else if (saved)
        std::printf("The administration dialog cannot be shown without a display; its picture is in\n  %s\n",
                    path.c_str());
    // Closing the dialog writes the printer-defaults file, as after a run;
    // a failed write's message goes to the console too.
    Application::SetPresenter(nullptr);
    Application::SetModalDriver(&answers);
    const bool written = closeDialog(dialog);
    Application::SetModalDriver(previous);
    Application::SetPresenter(presenter);
    return saved && written ? 0 : 1;
}

}  // namespace

int RunAdminDialog(int& argc, char** argv, bool advanced, const char* pictureFile) {
    const bool pictureAsked = pictureFile && *pictureFile;
    if (pictureAsked && !pictureDirectoryExists(pictureFile)) return 1;
    // The dialog's start reads every driver file; that is done while the
    // window system starts.
    const DriverScanAhead driversAhead(PrinterRegistry::DriverDirectory());
    choosePlatform();
    GetLanguage();
    if (!kestrel::qt::InstallPresenter(argc, argv)) {
        std::fprintf(stderr, "kestrel-admin: the window system cannot be started\n");
        return 1;
    }
    int status = 0;
    if (kestrel::qt::IsOffscreen()) {
        if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
            std::fprintf(stderr, "kestrel-admin: the display %s cannot be opened\n", displayName().c_str());
        status = savePicture(advanced, pictureFile, false);
    } else if (pictureAsked) {
        status = savePicture(advanced, pictureFile, true);
    } else {
        kestrel::qt::PreparePainting();
        XpDialog* dialog = XpDialog::Create(nullptr, advanced);
        dialog->Execute();
        if (!closeDialog(dialog)) status = 1;
    }
    kestrel::qt::UninstallPresenter();
    return status;
}

void ShowMissingConfiguration(int& argc, char** argv) {
    // Started from the desktop's menu nobody reads standard error: with a
    // display the reason is shown in a box too.
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return;
    choosePlatform();
    GetLanguage();
    if (!kestrel::qt::InstallPresenter(argc, argv)) return;
    constexpr int STR_XPPATH_NOT_SET = 1072;
    if (!kestrel::qt::IsOffscreen()) ShowErrorBox(nullptr, MessageText(STR_XPPATH_NOT_SET), MessageTitle::Installation);
    kestrel::qt::UninstallPresenter();
}
