/*
 * Starts a printer's test page and later tells how it ended. StartJob looks up driver, port and
 * command in the shared profile, finds a readable driver file, asks for consent unless a hand-over
 * is given, and then draws one page. Each failing step returns null, so a non-null result means
 * that a job was started. ReportEnd takes that same printer afterwards and turns its job result
 * into a message.
 */
#include "admin/TestPageJob.hpp"

#include "admin/TestPage.hpp"
#include "common/AreYouSure.hpp"
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "registry/InstallationCheck.hpp"

#include <cstdlib>

namespace testpage {

namespace {

constexpr std::uint32_t TEXT_TEST_PRINTED = 1005;
constexpr int TEXT_TEST_NOT_STARTED = 1013;  // "%s": the printer
constexpr int TEXT_NO_DRIVER = 1015;         // "%s": the driver's files
constexpr int TEXT_CONFIRM_TEST = 1055;
constexpr int TEXT_COMMAND_FAILED = 1076;    // printer, command, how it ended
constexpr std::uint32_t PICTURE_TEST_PAGE = 1047;

void showError(Window* parent, int textId, const std::vector<String>& args) {
    ShowErrorBox(parent, MessageText(textId, args), MessageTitle::Installation);
}

String configDirectory() {
    const char* path = std::getenv("XPPATH");
    return String(path ? path : "");
}

}  // namespace

std::unique_ptr<Printer> StartJob(Window* parent, const String& name, const Link& endHdl,
                                  Printer::HandOver handOver) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup("devices");
    const String entry = profile.ReadKey(name);
    // The driver stands before the first space and the port after the first comma: "LASER
    // PostScript,queue1" gives LASER and queue1.
    const String driver = entry.GetToken(0, ' ');
    const String port = entry.GetToken(1, ',');
    // The port is the key in this second group, so the device entry has to be read first.
    profile.SetGroup("ports");
    const String command = profile.ReadKey(port);

    if (!isXPPATH(true)) return nullptr;
    String file = configDirectory() + "/ppds/" + driver + ".PS";
    if (!IsReadable(file)) {
        // Dropping two characters keeps the dot, so "LASER.PS" becomes "LASER.PPD".
        file = file.Copy(0, file.Len() - 2) + "PPD";
        if (!IsReadable(file)) {
            showError(parent, TEXT_NO_DRIVER, {driver + ".[PS|PPD]"});
            return nullptr;
        }
    }
    const bool preview = static_cast<bool>(handOver);
    if (!preview) {
        if (!AreYouSure(parent, TEXT_CONFIRM_TEST)) return nullptr;
        // The printer reads the printer's settings from the file.
        profile.SetLineEnd(ConfigLineEnd::LF);
        profile.Flush();
    }

    auto printer = std::make_unique<Printer>(name);
    printer->SetMapMode(MAP_100TH_MM);
    printer->SetHandOver(std::move(handOver));
    const Bitmap picture(XpResId(PICTURE_TEST_PAGE));
    printer->SetEndPrintHdl(endHdl);
    // The name is compared first, so no job starts on a printer object that came up under another
    // name.
    if (printer->GetName() != name || !printer->StartJob(JobName)) {
        showError(parent, TEXT_TEST_NOT_STARTED, {name});
        return nullptr;
    }
    printer->StartPage();
    Draw(*printer, Text(name, driver, port, command), picture.GetPath());
    printer->EndPage();
    printer->EndJob();
    return printer;
}

// Reads the result from the printer itself, so call it after the job's end and before deleting the
// printer.
bool ReportEnd(Window* parent, const Printer& printer) {
    const ProcessResult result = printer.GetJobResult();
    if (result.Succeeded()) {
        ShowInfoBox(parent, TEXT_TEST_PRINTED, MessageTitle::TestPage);
        return true;
    }
    // The print command could not start, failed or ran out of time:
    // nothing was printed, and the user is told what ran.
    showError(parent, TEXT_COMMAND_FAILED,
              {printer.GetName(), printer.GetCommand(), String(result.Describe())});
    return false;
}

}  // namespace testpage
