#pragma once

// A private installation for the queue dialogs: "$XPPATH/Xpdefaults" with a
// few printers and ports, a home without a private copy, the program's file
// name set, and a configured listing that names one queue, so that the
// discovery the port dialog runs never asks the machine's own scheduler.

#include "platform/toolkit/Application.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/ScriptedUser.hpp"
#include "support/SharedProfile.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

inline const char* const kQueueProfile =
    "[devices]\n"
    "Laser=KESTREL_LASER PostScript,lp0\n"
    "Color=KESTREL_COLOR PostScript,lp1\n"
    "Office=KESTREL_OFFICE PostScript,gone\n"
    "Fax=KESTREL_LASER PostScript,fax_queue\n"
    "\n"
    "[ports]\n"
    "lp0=lp -d lp0\n"
    "lp1=lpr -P lp1\n"
    "default_queue=lp\n"
    "\n"
    "[OrvoPrinter]\n"
    "OverrideNormalProcedure=TRUE\n"
    "PrinterQueueCommand=printf 'sys1|\\n'\n"
    "PrinterQueueForeToken=<>\n"
    "PrinterQueueForeTokenCount=0\n"
    "PrinterQueueAftToken=<|>\n";

inline const char* const kProgramFile = "/opt/suite/program/kestrel-admin";
inline const char* const kFaxProgram = "/opt/suite/program/quillon.bin";

class QueueDialogTest : public PrivateInstallation {
protected:
    QueueDialogTest() { writeProfile(kQueueProfile); }
    void SetUp() override {
        PrivateInstallation::SetUp();
        Application::SetAppFileName(kProgramFile);
    }

    static String value(const char* group, const String& key) { return testfiles::sharedValue(group, key); }
    static bool hasKey(const char* group, const String& key) { return testfiles::sharedHasKey(group, key); }
    static std::vector<std::string> lines(const char* group) {
        Config* p = &testfiles::sharedGroup(group);
        std::vector<std::string> out;
        for (std::uint16_t i = 0; i < p->GetKeyCount(); ++i)
            out.push_back(p->GetKeyName(i).str() + "=" + p->ReadKey(i).str());
        return out;
    }

    ScriptedUser user;
};
