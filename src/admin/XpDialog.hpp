#pragma once

#include "admin/DialogRegistryOwner.hpp"
#include "admin/RegistryViews.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "registry/PrinterRegistry.hpp"
#include "registry/RegistryOwner.hpp"

class Printer;

// The main window of printer administration (dialog resource 1000): the
// installed printers and drivers, the default printer with its port, the
// printer-defaults file being edited, and a button for every operation.
//
// The dialog owns the printer registry's operations: it holds the lists,
// labels and buttons they work on and shows their questions (question boxes
// with No preselected), confirmations, prompts and error messages.
//
// Its edits stay in the shared profile in memory; destroying the dialog
// writes them to the file.
class KESTREL_EXPORT XpDialog : public ModalDialog, private DialogRegistryOwner {
public:
    // Allocates the dialog; the caller runs it with Execute and deletes it.
    // advanced shows the queue command settings button.
    static XpDialog* Create(Window* parent, bool advanced);

    XpDialog(Window* parent, bool advanced);
    // Releases the shared profile first, which writes every edit.
    ~XpDialog() override;

    // Loads the registry into the dialog and sets the controls' states.
    void Init();

    // The registry's operations on the dialog's lists.
    void UpdateDefPrt() { m_aRegistry.UpdateDefPrt(); }
    void AddDevice() { m_aRegistry.AddDevice(); }
    void RemDevice() { m_aRegistry.RemDevice(); }
    void RenameDevice() { m_aRegistry.RenameDevice(); }
    void ConnectDevice() { m_aRegistry.ConnectDevice(); }
    void ConfigureDevice() { m_aRegistry.ConfigureDevice(); }
    void RemOtherDevice() { m_aRegistry.RemOtherDevice(); }
    void UpdateDevice() { m_aRegistry.UpdateDevice(); }
    void UpdateDefText() { m_aRegistry.UpdateDefText(); }
    void UpdateOtherDevices() { m_aRegistry.UpdateOtherDevices(); }
    void RemoveRedundancies(bool askFirst) { m_aRegistry.RemoveRedundancies(askFirst); }
    // Makes a private copy of the installation's printer defaults, or merges
    // them into the private copy; then loads the registry again.
    void FetchXpDefaults();
    // Prints a test page on the selected printer, one job at a time; the
    // job's end comes to EndPrintHdl.
    void PrintTestPage();
    // The printer of the running test-page job; null when none runs.
    const Printer* GetTestPagePrinter() const { return m_pPrinter; }
    // Runs the PPD import dialog on the configuration directory ($XPPATH)
    // and rebuilds the driver catalogue when it ends with OK.
    void InstallNewPPD();

    // The default printer as the dialog holds it.
    const String& GetDefaultPrinterName() const { return m_aRegistry.GetDefaultName(); }
    const String& GetDefaultPrinterPort() const { return m_aRegistry.GetDefaultPort(); }
    const String& GetEntrySeparator() const { return m_aSeparator; }

    // Keys on the lists: Return does what a double click does, Delete
    // removes the selected entry (asking first, as its button does), F2
    // renames the selected printer.
    long PreNotify(NotifyEvent& event) override;

    DECL_LINK(ClickBtnHdl, PushButton*);
    DECL_LINK(SelectHdl, ListBox*);
    DECL_LINK(DoubleClickHdl, ListBox*);
    DECL_LINK(EndPrintHdl, void*);
    // Typing in the driver filter narrows the driver list.
    DECL_LINK(FilterHdl, Edit*);

private:
    // RegistryOwner: the registry's operations reach the user through the
    // boxes and dialogs of DialogRegistryOwner over this dialog, and work
    // on its lists, labels and buttons.
    String EntrySeparator() const override { return m_aSeparator; }
    RegistryListView& PrinterList() override { return m_aPrinterView; }
    RegistryListView& DriverList() override { return m_aDriverView; }
    RegistryLabelView& DefaultPrinterLabel() override { return m_aDefPrinterView; }
    RegistryLabelView& DefaultPortLabel() override { return m_aDefPortView; }
    RegistryButtonView& RemovePrinterButton() override { return m_aRemPrinterView; }
    RegistryButtonView& RemoveDriverButton() override { return m_aRemDriverView; }
    RegistryButtonView& AddButton() override { return m_aAddView; }

    // Enables each button exactly when a click on it would act on the
    // current selection and state, by the rules of the selection handler.
    // Run after every operation that may change a list or its selection: a
    // selection made by the program runs no handler. It also marks the
    // default printer's line (bold), which the same operations may move.
    void UpdateButtonStates();
    // The key's action on the list, when it has one; false otherwise.
    bool ListKey(const Window* list, std::uint16_t code);

    // The dialogs of the other buttons; each is the one place that opens it.
    void RunQueueSettings();
    short RunPPDImport(const String& configDirectory);
    // The font manager's runs (update: install fonts from directories;
    // otherwise: remove dead links and edit the installed fonts' names).
    void RunFontManager(bool update);

    String m_aSeparator;               // string 15

    ListBox m_aPrinterList;            // 5
    PushButton m_aDefPrinterBtn;       // 2
    ListBox m_aDriverList;             // 6
    PushButton m_aAddBtn;              // 12
    PushButton m_aImportBtn;           // 25
    PushButton m_aRemDriverBtn;        // 26
    PushButton m_aConnectBtn;          // 4
    PushButton m_aConfigureBtn;        // 16
    PushButton m_aRemPrinterBtn;       // 3
    PushButton m_aRenameBtn;           // 17
    PushButton m_aTestPageBtn;         // 20
    GroupBox m_aPrinterGroup;          // 7
    GroupBox m_aDriverGroup;           // 11
    GroupBox m_aDefaultGroup;          // 10
    FixedText m_aDefPrinterText;       // 8
    FixedText m_aDefPortText;          // 9
    FixedText m_aProfileText;          // 14
    PushButton m_aFontManageBtn;       // 23
    PushButton m_aFontUpdateBtn;       // 22
    PushButton m_aFetchBtn;            // 21
    PushButton m_aAdvancedBtn;         // 24
    CancelButton m_aCancelBtn;         // 1
    FixedText m_aDriverFilterTxt;      // 27
    Edit m_aDriverFilter;              // 28: words the listed drivers hold
    GroupBox m_aPrinterBtnGroup;       // 29
    GroupBox m_aFontGroup;             // 30
    GroupBox m_aConfigGroup;           // 31: grows when the advanced button shows

    // The printer object of a running test-page job, owned from
    // PrintTestPage until EndPrintHdl; null when none runs.
    Printer* m_pPrinter = nullptr;

    String m_aFetchCaption;            // the fetch button's resource caption
    ListBoxView m_aPrinterView{m_aPrinterList};
    FilteredList m_aDriverEntries{m_aDriverList};
    FilteredListView m_aDriverView{m_aDriverEntries, m_aDriverList};
    FixedTextView m_aDefPrinterView{m_aDefPrinterText};
    FixedTextView m_aDefPortView{m_aDefPortText};
    ButtonView m_aRemPrinterView{m_aRemPrinterBtn};
    ButtonView m_aRemDriverView{m_aRemDriverBtn};
    ButtonView m_aAddView{m_aAddBtn};
    PrinterRegistry m_aRegistry{*this};
};
