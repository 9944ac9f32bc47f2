#include "console/SetupCommand.hpp"

#include "common/MessageBoxes.hpp"
#include "console/CommandTable.hpp"
#include "console/DryRun.hpp"
#include "console/Json.hpp"
#include "console/RegistryRun.hpp"
#include "jobsetup/ConstraintExplanation.hpp"
#include "jobsetup/PPDTexts.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "jobsetup/SetupEntries.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/SetupSection.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <cctype>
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

// One setting as the dialog shows it.
struct Shown {
    std::string key;
    std::string label;                    // the PPD's text for its options
    std::string value;                    // the current choice
    std::vector<std::string> offered;     // the choices the dialog offers
    long min = 0, max = -1;               // a number's range (when min <= max)
    std::vector<std::string> notOffered;  // why others are kept out
};

// Opens a page as the user does (each page is made on first opening).
RTSPaperPage& paperPage(RTSDialog& d) {
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_PAPER);
    return *d.getPaperPage();
}
RTSDevicePage& devicePage(RTSDialog& d) {
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    return *d.getDevicePage();
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + (item.empty() ? "\"\"" : item);
    return out;
}

bool readWhole(const std::string& text, long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stol(text);
    return true;
}

bool readFlag(const std::string& text, bool& out) {
    if (text != "TRUE" && text != "FALSE") return false;
    out = text == "TRUE";
    return true;
}

// A number typed into a field of the dialog, within the field's limits.
template <class Field>
bool typeNumber(Field& field, const std::string& key, const std::string& text, std::string& why) {
    long n = 0;
    if (!readWhole(text, n) || n < field.GetMin() || n > field.GetMax()) {
        why = key + " takes a whole number from " + std::to_string(field.GetMin()) + " to " +
              std::to_string(field.GetMax()) + ", not \"" + text + "\"";
        return false;
    }
    field.SetValue(n);
    return true;
}

template <class Field>
void showNumber(Field& field, Shown& s) {
    s.value = std::to_string(field.GetValue());
    s.min = field.GetMin();
    s.max = field.GetMax();
}

// The settings of the setup record besides the PPD's options, under the
// keys the printer's setup group stores them by.
struct JobKey {
    const char* name;
    void (*show)(RTSDialog& d, Shown& s);
    bool (*apply)(RTSDialog& d, const std::string& key, const std::string& text, std::string& why);
};

const JobKey kJobKeys[] = {
    {"Orientation",
     [](RTSDialog& d, Shown& s) {
         ListBox& box = paperPage(d).getOrientationBox();
         s.value = box.GetSelectEntry().str();
         for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) s.offered.push_back(box.GetEntry(i).str());
     },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         ListBox& box = paperPage(d).getOrientationBox();
         const std::uint16_t pos = box.GetEntryPos(String(text));
         if (pos == LISTBOX_ENTRY_NOTFOUND) {
             std::vector<std::string> offered;
             for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) offered.push_back(box.GetEntry(i).str());
             why = key + " offers " + join(offered) + ", not \"" + text + "\"";
             return false;
         }
         box.UserSelect(pos);
         return true;
     }},
    {"Scale", [](RTSDialog& d, Shown& s) { showNumber(paperPage(d).getScaleField(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return typeNumber(paperPage(d).getScaleField(), key, text, why);
     }},
    {"PSLevel", [](RTSDialog& d, Shown& s) { showNumber(devicePage(d).getLevelBox(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return typeNumber(devicePage(d).getLevelBox(), key, text, why);
     }},
    {"Depth", [](RTSDialog& d, Shown& s) { showNumber(devicePage(d).getDepthBox(), s); },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         return typeNumber(devicePage(d).getDepthBox(), key, text, why);
     }},
    {"Color",
     [](RTSDialog& d, Shown& s) {
         s.value = devicePage(d).isColorSelected() ? "TRUE" : "FALSE";
         s.offered = {"TRUE", "FALSE"};
     },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         bool colour = false;
         if (!readFlag(text, colour)) {
             why = key + " is TRUE (colour) or FALSE (grey scale), not \"" + text + "\"";
             return false;
         }
         // The list holds the colour entry first, then grey.
         devicePage(d).getColorBox().UserSelect(colour ? 0 : 1);
         return true;
     }},
    {"Compress",
     [](RTSDialog& d, Shown& s) {
         s.value = devicePage(d).isCompressionChecked() ? "TRUE" : "FALSE";
         s.offered = {"TRUE", "FALSE"};
     },
     [](RTSDialog& d, const std::string& key, const std::string& text, std::string& why) {
         bool compress = false;
         if (!readFlag(text, compress)) {
             why = key + " is TRUE or FALSE, not \"" + text + "\"";
             return false;
         }
         CheckBox& box = devicePage(d).getCompressBox();
         if (box.IsChecked() != compress) box.Click();
         return true;
     }},
};

const JobKey* findJobKey(const std::string& name) {
    for (const JobKey& k : kJobKeys)
        if (name == k.name) return &k;
    return nullptr;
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
    const std::uint16_t pos = page.getOptionBox().GetEntryPos(static_cast<const void*>(&key));
    if (pos == LISTBOX_ENTRY_NOTFOUND) return nullptr;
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
    if (name == "Paper") name = "PageSize";
    const std::size_t prefix = std::strlen(setupsection::OptionPrefix);
    if (name.compare(0, prefix, setupsection::OptionPrefix) == 0) name.erase(0, prefix);
    for (const PPDKey* key : offeredKeys(d))
        if (key->getName().str() == name) return key;
    return nullptr;
}

Shown showPPDKey(RTSDialog& d, const PPDKey& key) {
    Shown s;
    s.key = key.getName().str();
    s.label = PPDKeyText(key).str();
    ListBox* list = valueList(d, key);
    const PPDValue* current = d.getContext().getValue(&key);
    s.value = current ? current->getOption().str() : std::string();
    if (list) s.offered = listOptions(*list);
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
    const std::vector<ConstraintExplanation::Reason> reasons = ConstraintExplanation::Explain(d.getContext(), &key);
    const ConstraintExplanation::Reason* reason = value ? ConstraintExplanation::Find(reasons, value) : nullptr;
    if (!reason) {
        why = word + " offers " + (list ? join(listOptions(*list)) : std::string("nothing")) + ", not \"" +
              option + "\"";
        return false;
    }
    std::fprintf(stderr, "kestrel-admin: %s=%s is refused by the driver's constraints:\n", word.c_str(),
                 option.c_str());
    ShowErrorBox(nullptr, MessageText(static_cast<long>(ConstraintExplanation::TextId(*reason)),
                                      ConstraintExplanation::TextArgs(*reason)),
                 MessageTitle::Error);
    return false;
}

std::string offeredKeyNames(RTSDialog& d) {
    std::vector<std::string> names;
    for (const JobKey& k : kJobKeys) names.push_back(k.name);
    for (const PPDKey* key : offeredKeys(d)) names.push_back(key->getName().str());
    return join(names);
}

// One KEY=OPTION made in the dialog; false, the reason shown or in why,
// when the dialog does not take it.
bool applyPair(RTSDialog& d, const std::string& pair, std::string& why) {
    const std::size_t equals = pair.find('=');
    const std::string key = pair.substr(0, equals), option = pair.substr(equals + 1);
    if (const JobKey* job = findJobKey(key)) return job->apply(d, key, option, why);
    if (const PPDKey* ppd = findPPDKey(d, key)) return choosePPDValue(d, *ppd, key, option, why);
    why = "the setup has no key \"" + key + "\"; its keys are: " + offeredKeyNames(d);
    return false;
}

std::vector<Shown> showAll(RTSDialog& d) {
    std::vector<Shown> all;
    for (const JobKey& k : kJobKeys) {
        Shown s;
        s.key = k.name;
        k.show(d, s);
        all.push_back(std::move(s));
    }
    for (const PPDKey* key : offeredKeys(d)) all.push_back(showPPDKey(d, *key));
    return all;
}

void printText(std::FILE* out, const std::string& printer, const String& group, const std::vector<Shown>& all) {
    std::fprintf(out, "%s: settings in [%s]\n", printer.c_str(), group.GetBuffer());
    for (const Shown& s : all) {
        std::string line = s.key + "=" + s.value;
        if (!s.label.empty() && s.label != s.key) line += "  (" + s.label + ")";
        std::fprintf(out, "%s\n", line.c_str());
        if (s.min <= s.max)
            std::fprintf(out, "    offered: %ld to %ld\n", s.min, s.max);
        else
            std::fprintf(out, "    offered: %s\n", join(s.offered).c_str());
        for (const std::string& why : s.notOffered) std::fprintf(out, "    %s\n", why.c_str());
    }
}

void printJson(std::FILE* out, const std::string& printer, const String& group, const std::vector<Shown>& all) {
    std::string text = "{\"printer\":" + JsonString(printer) + ",\"group\":" + JsonString(group.str()) +
                       ",\"settings\":[";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Shown& s = all[i];
        text += std::string(i ? "," : "") + "{\"key\":" + JsonString(s.key) + ",\"label\":" + JsonString(s.label) +
                ",\"value\":" + JsonString(s.value);
        if (s.min <= s.max) {
            text += ",\"min\":" + std::to_string(s.min) + ",\"max\":" + std::to_string(s.max);
        } else {
            text += ",\"offered\":[";
            for (std::size_t j = 0; j < s.offered.size(); ++j) text += (j ? "," : "") + JsonString(s.offered[j]);
            text += "]";
        }
        text += ",\"notOffered\":[";
        for (std::size_t j = 0; j < s.notOffered.size(); ++j) text += (j ? "," : "") + JsonString(s.notOffered[j]);
        text += "]}";
    }
    std::fprintf(out, "%s]}\n", text.c_str());
}

}  // namespace

int RunSetupCommand(CommandRun& run) {
    const std::string printer = run.words[0];
    SetupPtr setup(qem_PrinterExport::createSetupFromPrinterName(String(printer)));
    if (!setup) return run.Fail("there is no printer named \"" + printer + "\"; the printers are: " +
                        RegistryRun::Joined(RegistryRun::Keys("devices")));
    std::vector<std::string> pairs(run.words.begin() + 1, run.words.end());
    for (const std::string& pair : pairs)
        if (pair.find('=') == std::string::npos || pair.front() == '=')
            return run.Fail("\"" + pair + "\" is no KEY=OPTION; see kestrel-admin setup --help");

    if (pairs.empty()) {
        RTSDialog dialog(setup.get(), true);
        if (!dialog.getParser())
            return run.Fail("the driver " + XQemGetDriverName(*setup).str() + " of the printer \"" + printer +
                            "\" was not found, so its settings cannot be shown");
        const std::vector<Shown> all = showAll(dialog);
        (run.json ? printJson : printText)(run.out, printer, dialog.getXpDefaultsGroup(), all);
        return ConsoleExit::Ok;
    }

    // The dialog itself runs: each choice made in it, then OK, which
    // stores the settings (or Cancel at the first choice it refuses).
    bool refused = false;
    run.driver.OnDialog<RTSDialog>([&](RTSDialog& d) {
        std::string why;
        for (const std::string& pair : pairs) {
            if (!d.getParser()) break;  // OK says that the driver is missing
            if (!applyPair(d, pair, why)) {
                if (!why.empty()) run.Fail(why);
                refused = true;
                d.getCancelButton().Click();
                return;
            }
        }
        d.getOKButton().Click();
    });
    configurePrinter(String(printer));
    if (refused || run.driver.ErrorShown() || run.driver.UnexpectedDialog())
        return FinishProfileCommand(run, ConsoleExit::Failed);
    return FinishProfileCommand(run, ConsoleExit::Ok);
}
