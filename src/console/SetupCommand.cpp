/*
 * Shows or changes one printer's setup by working the setup dialog as a user would, selecting
 * pages, list entries and fields. With a printer name alone it reads a dialog that is not run and
 * prints what it finds. With pairs it lets configurePrinter run the dialog, while a handler makes
 * the choices one after another. applyPair looks a key up in the two fixed tables, then as the
 * margins button, then among the driver's keys. The dialog holds the choices throughout, so an
 * earlier pair can change what a later one finds.
 */
#include "console/SetupCommand.hpp"

#include "common/MessageBoxes.hpp"
#include "console/CommandTable.hpp"
#include "console/DryRun.hpp"
#include "console/Json.hpp"
#include "console/RegistryRun.hpp"
#include "console/SettingFields.hpp"
#include "jobsetup/ConstraintExplanation.hpp"
#include "jobsetup/PPDTexts.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/RTSOtherPage.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "jobsetup/SetupEntries.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

const char* const SetupCommandHelp =
    "Without KEY=OPTION: prints the printer's stored settings as the setup dialog\n"
    "shows them: each key with its current choice, the choices offered and why\n"
    "the driver's constraints keep others out.\n"
    "With KEY=OPTION pairs: makes each choice in the setup dialog, in the order\n"
    "given, and stores the settings in the printer's group of the\n"
    "printer-defaults file as the dialog's OK does. A choice the dialog does not\n"
    "offer is refused and nothing is written. The keys:\n"
    "  Orientation=Portrait|Landscape\n"
    "  Scale=PERCENT            1 to 10000\n"
    "  PSLevel=LEVEL            the levels the printer's driver accepts\n"
    "  Depth=BITS               colour depth, 1 to 24\n"
    "  Color=TRUE|FALSE         colour (TRUE) or grey scale (FALSE)\n"
    "  Compress=TRUE|FALSE      compressed bitmaps\n"
    "  Paper=OPTION             the same as PageSize\n"
    "  MarginLeft=N, MarginTop=N, MarginRight=N, MarginBottom=N\n"
    "                           a page margin in hundredths of a millimetre,\n"
    "                           0 to 100000; empty (MarginLeft=): not set\n"
    "  Margins=driver           the four margins the driver gives for the chosen\n"
    "                           paper (the \"Use the Driver's Margins\" button)\n"
    "  Comment=TEXT             the printer's comment, one line\n"
    "  KEY=OPTION, PPD_KEY=OPTION\n"
    "                           an option of the driver (PPD) by its keyword,\n"
    "                           e.g. PageSize=A4, Duplex=DuplexNoTumble,\n"
    "                           InputSlot=Upper; Duplex= and InputSlot= choose\n"
    "                           the printer's default; PPD_ names an option\n"
    "                           called like one of the keys above";

namespace {

struct SetupDeleter {
    void operator()(XQemPrinterSetup* setup) const { XQemFreeSetup(setup); }
};
using SetupPtr = std::unique_ptr<XQemPrinterSetup, SetupDeleter>;

// Opens a page as the user does (each page is made on first opening).
RTSPaperPage& paperPage(RTSDialog& d) {
    // The order matters: a page is made on its first opening, so the pointer is taken only after
    // the selection. Callers need not care which page is in front, as each of these three
    // functions selects its own.
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_PAPER);
    return *d.getPaperPage();
}
RTSDevicePage& devicePage(RTSDialog& d) {
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    return *d.getDevicePage();
}
// The command opens the dialog with its other settings page, as the
// administration dialog does.
RTSOtherPage& otherPage(RTSDialog& d) {
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
    return *d.getOtherPage();
}

// The settings of the setup record besides the PPD's options, under the
// keys the printer's setup group stores them by.
struct JobKey {
    // apply gets the key for use in its messages. On false it has to fill why, since
    // RunSetupCommand takes an empty why to mean that the reason was already shown.
    const char* name;
    void (*show)(RTSDialog& d, ShownSetting& s);
    bool (*apply)(RTSDialog& d, const std::string& key, const std::string& text, std::string& why);
};

// The table's order is that of the listing and of the key names in messages.
const JobKey kJobKeys[] = {
    {"Orientation",
     [](RTSDialog& d, ShownSetting& s) {
         ListBox& box = paperPage(d).getOrientationBox();
         s.value = box.GetSelectEntry().str();
         for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) s.offered.push_back(box.GetEntry(i).str());
     },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         ListBox& box = paperPage(d).getOrientationBox();
         // The text has to match an entry of the list. On a miss the entries are read from the box
         // itself, so the message names what this dialog offers.
         const std::uint16_t pos = box.GetEntryPos(String(text));
         if (pos == LISTBOX_ENTRY_NOTFOUND) {
             std::vector<std::string> offered;
             for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) offered.push_back(box.GetEntry(i).str());
             why = key + " offers " + JoinSettingWords(offered) + ", not \"" + text + "\"";
             return false;
         }
         box.UserSelect(pos);
         return true;
     }},
    {"Scale", [](RTSDialog& d, ShownSetting& s) { ShowNumber(paperPage(d).getScaleField(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return TypeNumber(paperPage(d).getScaleField(), key, text, why);
     }},
    {"PSLevel", [](RTSDialog& d, ShownSetting& s) { ShowNumber(devicePage(d).getLevelBox(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return TypeNumber(devicePage(d).getLevelBox(), key, text, why);
     }},
    {"Depth", [](RTSDialog& d, ShownSetting& s) { ShowNumber(devicePage(d).getDepthBox(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return TypeNumber(devicePage(d).getDepthBox(), key, text, why);
     }},
    {"Color",
     [](RTSDialog& d, ShownSetting& s) { ShowFlag(devicePage(d).isColorSelected(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         bool colour = false;
         if (!ReadSettingFlag(text, colour)) {
             why = key + " is TRUE (colour) or FALSE (grey scale), not \"" + text + "\"";
             return false;
         }
         // The list holds the colour entry first, then grey.
         devicePage(d).getColorBox().UserSelect(colour ? 0 : 1);
         return true;
     }},
    {"Compress",
     [](RTSDialog& d, ShownSetting& s) { ShowFlag(devicePage(d).isCompressionChecked(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return TypeFlag(devicePage(d).getCompressBox(), key, text, why);
     }},
};

const JobKey* findJobKey(const std::string& name) {
    for (const JobKey& k : kJobKeys)
        if (name == k.name) return &k;
    return nullptr;
}

// The other settings page's fields under the keys the printer's group
// stores them by: the margins in hundredths of a millimetre (an empty
// field: not set), then the comment. The dialog shows the page last.
struct OtherKey {
    const char* name;
    MetricField& (RTSOtherPage::*margin)();  // null: the comment
};

const OtherKey kOtherKeys[] = {
    {"MarginLeft", &RTSOtherPage::getLeftField},
    {"MarginTop", &RTSOtherPage::getTopField},
    {"MarginRight", &RTSOtherPage::getRightField},
    {"MarginBottom", &RTSOtherPage::getBottomField},
    {"Comment", nullptr},
};

const OtherKey* findOtherKey(const std::string& name) {
    for (const OtherKey& k : kOtherKeys)
        if (name == k.name) return &k;
    return nullptr;
}

ShownSetting showOtherKey(RTSDialog& d, const OtherKey& k) {
    ShownSetting s;
    s.key = k.name;
    RTSOtherPage& page = otherPage(d);
    if (k.margin) {
        // With true, an empty margin shows as an empty value and not as a number. typeOtherKey
        // passes true as well, so a value shown here can be typed back.
        ShowNumber((page.*k.margin)(), s, true);
    } else {
        s.value = page.getCommentEdit().GetText().str();
        s.freeText = true;
    }
    return s;
}

bool typeOtherKey(RTSDialog& d, const OtherKey& k, const std::string& text, std::string& why) {
    RTSOtherPage& page = otherPage(d);
    if (k.margin) return TypeNumber((page.*k.margin)(), k.name, text, why, true);
    return TypeText(page.getCommentEdit(), k.name, text, why);
}

// "Margins=driver": the page's "Use the Driver's Margins" button, which
// sets the four margins to the driver's for the chosen paper. Where the
// driver has none for it the button would quietly put back the stored
// margins; the command refuses instead.
constexpr const char* kDriverMarginsKey = "Margins";

// The dialog must have a parser here; RunSetupCommand leaves its loop before applyPair when there
// is none.
bool useDriverMargins(RTSDialog& d, const std::string& text, std::string& why) {
    if (text != "driver") {
        why = std::string(kDriverMarginsKey) + " takes only \"driver\" (the driver's margins), not \"" + text + "\"";
        return false;
    }
    int left = 0, right = 0, top = 0, bottom = 0;
    // The paper is the dialog's current one, so the order of pairs counts: "Paper=A4
    // Margins=driver" takes the margins for A4, while the reverse order takes those for the paper
    // that was chosen before.
    const String paper = d.getPaperSize();
    // The call only tests whether the driver has margins for the paper. The numbers are not used,
    // since the click below sets the fields. Note the argument order: left and right come before
    // top and bottom.
    if (!d.getParser()->getMargins(paper, left, right, top, bottom)) {
        why = "the driver gives no margins for the paper \"" + paper.str() + "\"";
        return false;
    }
    otherPage(d).getPPDMarginsButton().Click();
    return true;
}

// The PPD keys the paper page shows in its lists.
ListBox* paperList(RTSDialog& d, const String& name) {
    if (name == "PageSize") return &paperPage(d).getPaperBox();
    if (name == "Duplex") return &paperPage(d).getDuplexBox();
    if (name == "InputSlot") return &paperPage(d).getSlotBox();
    return nullptr;
}

// The list that offers the key's values, with the key selected when it is
// one of the device page's options; null when the dialog does not offer
// the key.
ListBox* valueList(RTSDialog& d, const PPDKey& key) {
    if (ListBox* list = paperList(d, key.getName())) return list;
    RTSDevicePage& page = devicePage(d);
    // The entry is found by the key pointer kept as its data, so the text shown for the option
    // does not matter.
    const std::uint16_t pos = page.getOptionBox().GetEntryPos(static_cast<const void*>(&key));
    if (pos == LISTBOX_ENTRY_NOTFOUND) return nullptr;
    // One value box serves all the device options, so the right option has to be selected before
    // the entries are read. The returned list belongs to this key only until another option is
    // selected. The test avoids selecting an option a second time.
    if (page.getOptionBox().GetSelectEntryPos() != pos) page.getOptionBox().UserSelect(pos);
    return &page.getValueBox();
}

// The option of a list entry: empty for the printer's-default entry.
std::string entryOption(const ListBox& list, std::uint16_t i) {
    const auto* value = static_cast<const PPDValue*>(list.GetEntryData(i));
    return value ? value->getOption().str() : std::string();
}

std::vector<std::string> listOptions(const ListBox& list) {
    std::vector<std::string> out;
    for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) out.push_back(entryOption(list, i));
    return out;
}

// The PPD keys the dialog offers, in the order it shows them: the paper
// page's, then the device page's options.
std::vector<const PPDKey*> offeredKeys(RTSDialog& d) {
    std::vector<const PPDKey*> keys;
    // Without a parser there are no driver keys, and the empty result leaves callers with the
    // fixed keys alone.
    if (!d.getParser()) return keys;
    for (const char* name : {"PageSize", "Duplex", "InputSlot"})
        if (const PPDKey* key = d.getParser()->getKey(String(name))) keys.push_back(key);
    ListBox& options = devicePage(d).getOptionBox();
    for (std::uint16_t i = 0; i < options.GetEntryCount(); ++i)
        keys.push_back(static_cast<const PPDKey*>(options.GetEntryData(i)));
    return keys;
}

// The PPD key a word names ("PageSize", "PPD_PageSize", "Paper"), when
// the dialog offers it.
const PPDKey* findPPDKey(RTSDialog& d, std::string name) {
    // "Paper" is replaced before the prefix is cut off, so "PPD_Paper" means a driver option
    // called Paper and not PageSize.
    if (name == "Paper") name = "PageSize";
    const std::size_t prefix = std::strlen(setupsection::OptionPrefix);
    // "PPD_Color" gets here because the fixed tables do not match it, and it then finds the
    // driver's Color. A name shorter than the prefix compares as different and stays whole.
    if (name.compare(0, prefix, setupsection::OptionPrefix) == 0) name.erase(0, prefix);
    for (const PPDKey* key : offeredKeys(d))
        if (key->getName().str() == name) return key;
    return nullptr;
}

ShownSetting showPPDKey(RTSDialog& d, const PPDKey& key) {
    ShownSetting s;
    s.key = key.getName().str();
    s.label = PPDKeyText(key).str();
    ListBox* list = valueList(d, key);
    // The current value comes from the dialog's context and not from the list's selection. It may
    // be null, which shows as an empty value.
    const PPDValue* current = d.getContext().getValue(&key);
    s.value = current ? current->getOption().str() : std::string();
    if (list) s.offered = listOptions(*list);
    // The reasons come as one text with a line for each. An empty text is tested for separately,
    // so that it cannot add an empty reason.
    const String lines = ConstraintExplanation::Describe(d.getContext(), &key);
    for (std::size_t i = 0, n = lines.GetTokenCount('\n'); !lines.IsEmpty() && i < n; ++i)
        s.notOffered.push_back(lines.GetToken(i, '\n').str());
    return s;
}

// Makes the choice in the key's list as a user would. A value the
// constraints keep out of the list is refused with the dialog's own
// explanation of it, shown as an error.
bool choosePPDValue(RTSDialog& d, const PPDKey& key, const std::string& word, const std::string& option,
                    std::string& why) {
    ListBox* list = valueList(d, key);
    // There are three cases. An empty option, as in "Duplex=", has no value and is found by the
    // text of the default entry. A value of the driver is found by its pointer. A word the driver
    // does not know leaves value null and pos at not found, which leads to the message listing the
    // options.
    const PPDValue* value = option.empty() ? nullptr : key.getValue(String(option));
    std::uint16_t pos = LISTBOX_ENTRY_NOTFOUND;
    if (list && value)
        pos = list->GetEntryPos(static_cast<const void*>(value));
    else if (list && option.empty())
        pos = list->GetEntryPos(d.getEmptyChoiceText());
    if (pos != LISTBOX_ENTRY_NOTFOUND) {
        list->UserSelect(pos);
        return true;
    }
    // Reasons are asked for only once the list has turned out to lack the choice, and one can be
    // found only for a value the driver knows. Without a reason the word is just not on offer, and
    // why lists what is.
    const std::vector<ConstraintExplanation::Reason> reasons = ConstraintExplanation::Explain(d.getContext(), &key);
    const ConstraintExplanation::Reason* reason = value ? ConstraintExplanation::Find(reasons, value) : nullptr;
    if (!reason) {
        why = word + " offers " + (list ? JoinSettingWords(listOptions(*list)) : std::string("nothing")) + ", not \"" +
              option + "\"";
        return false;
    }
    // why stays empty on this path because the error box carries the reason, and RunSetupCommand
    // then adds no message of its own. This line goes first, to name the pair that the box is
    // about.
    std::fprintf(stderr, "kestrel-admin: %s=%s is refused by the driver's constraints:\n", word.c_str(),
                 option.c_str());
    ShowErrorBox(nullptr, MessageText(static_cast<long>(ConstraintExplanation::TextId(*reason)),
                                      ConstraintExplanation::TextArgs(*reason)),
                 MessageTitle::Error);
    return false;
}

std::string offeredKeyNames(RTSDialog& d) {
    std::vector<std::string> names;
    // The names follow the order of showAll, so the message matches the listing. Margins is added
    // at the end because it is an action without a value and is in neither table.
    for (const JobKey& k : kJobKeys) names.push_back(k.name);
    for (const PPDKey* key : offeredKeys(d)) names.push_back(key->getName().str());
    for (const OtherKey& k : kOtherKeys) names.push_back(k.name);
    names.push_back(kDriverMarginsKey);
    return JoinSettingWords(names);
}

// One KEY=OPTION made in the dialog; false, the reason shown or in why,
// when the dialog does not take it.
bool applyPair(RTSDialog& d, const std::string& pair, std::string& why) {
    // RunSetupCommand has checked that a "=" follows at least one character, so key is not empty.
    // The first "=" splits the pair: "Comment=a=b" gives the comment "a=b".
    const std::size_t equals = pair.find('=');
    const std::string key = pair.substr(0, equals), option = pair.substr(equals + 1);
    // The fixed keys are tried first, so a driver option that shares one of their names is reached
    // only with the prefix.
    if (const JobKey* job = findJobKey(key)) return job->apply(d, key, option, why);
    if (const OtherKey* other = findOtherKey(key)) return typeOtherKey(d, *other, option, why);
    if (key == kDriverMarginsKey) return useDriverMargins(d, option, why);
    if (const PPDKey* ppd = findPPDKey(d, key)) return choosePPDValue(d, *ppd, key, option, why);
    why = "the setup has no key \"" + key + "\"; its keys are: " + offeredKeyNames(d);
    return false;
}

std::vector<ShownSetting> showAll(RTSDialog& d) {
    std::vector<ShownSetting> all;
    for (const JobKey& k : kJobKeys) {
        ShownSetting s;
        s.key = k.name;
        k.show(d, s);
        all.push_back(std::move(s));
    }
    // offeredKeys runs once, before the first showPPDKey, so the options that showPPDKey selects
    // on the device page cannot disturb the loop.
    for (const PPDKey* key : offeredKeys(d)) all.push_back(showPPDKey(d, *key));
    for (const OtherKey& k : kOtherKeys) all.push_back(showOtherKey(d, k));
    return all;
}

void printText(std::FILE* out, const std::string& printer, const String& group, const std::vector<ShownSetting>& all) {
    std::fprintf(out, "%s: settings in [%s]\n", printer.c_str(), group.GetBuffer());
    PrintShownSettings(out, all);
}

void printJson(std::FILE* out, const std::string& printer, const String& group, const std::vector<ShownSetting>& all) {
    std::fprintf(out, "{\"printer\":%s,\"group\":%s,\"settings\":%s}\n", JsonString(printer).c_str(),
                 JsonString(group.str()).c_str(), ShownSettingsJson(all).c_str());
}

}  // namespace

int RunSetupCommand(CommandRun& run) {
    const std::string printer = run.words[0];
    // Both ways through the command make this setup, but only the listing reads it. When pairs are
    // given it just proves that the printer exists, as configurePrinter is called with the name.
    SetupPtr setup(qem_PrinterExport::createSetupFromPrinterName(String(printer)));
    if (!setup) return run.Fail("there is no printer named \"" + printer + "\"; the printers are: " +
                        RegistryRun::Joined(RegistryRun::Keys("devices")));
    std::vector<std::string> pairs(run.words.begin() + 1, run.words.end());
    // The form of the pairs is checked before the dialog runs. An unknown key is found only inside
    // the dialog, because the driver's keys depend on what it offers.
    for (const std::string& pair : pairs)
        if (pair.find('=') == std::string::npos || pair.front() == '=')
            return run.Fail("\"" + pair + "\" is no KEY=OPTION; see kestrel-admin setup --help");

    if (pairs.empty()) {
        // setup is declared before the dialog and so outlives it. The dialog is read without being
        // run, so its OK is not pressed and stores nothing.
        RTSDialog dialog(setup.get(), true);
        if (!dialog.getParser())
            return run.Fail("the driver " + XQemGetDriverName(*setup).str() + " of the printer \"" + printer +
                            "\" was not found, so its settings cannot be shown");
        const std::vector<ShownSetting> all = showAll(dialog);
        (run.json ? printJson : printText)(run.out, printer, dialog.getXpDefaultsGroup(), all);
        return ConsoleExit::Ok;
    }

    // The dialog itself runs: each choice made in it, then OK, which
    // stores the settings (or Cancel at the first choice it refuses).
    bool refused = false;
    // The handler is registered first because configurePrinter below is what brings up the dialog.
    // It refers to pairs and refused, which live until this function returns.
    run.driver.OnDialog<RTSDialog>([&](RTSDialog& d) {
        std::string why;
        for (const std::string& pair : pairs) {
            if (!d.getParser()) break;  // OK says that the driver is missing
            if (!applyPair(d, pair, why)) {
                if (!why.empty()) run.Fail(why);
                refused = true;
                // Cancel also drops the choices made by earlier pairs, so a refusal in the third
                // pair leaves the first two unstored.
                d.getCancelButton().Click();
                return;
            }
        }
        d.getOKButton().Click();
    });
    configurePrinter(String(printer));
    // refused covers the pairs alone. ErrorShown adds the boxes the dialog puts up itself, so
    // having pressed OK is not taken as success.
    if (refused || run.driver.ErrorShown() || run.driver.UnexpectedDialog())
        return FinishProfileCommand(run, ConsoleExit::Failed);
    return FinishProfileCommand(run, ConsoleExit::Ok);
}
