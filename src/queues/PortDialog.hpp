#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "queues/QueueDiscovery.hpp"

#include <cstdint>
#include <vector>

// The dialog in which the administrator connects one printer to a port (a
// named print command of the profile's "ports" group) and creates, changes
// and removes ports. Built from dialog resource 1001; run modally by the
// caller. Construction first adds the system's print queues as ports and
// registers the fax queue. Port changes are written to the shared profile
// at once; the printer's own "devices" entry only when OK is pressed.
class KESTREL_EXPORT PortDialog : public ModalDialog {
public:
    PortDialog(Window* parent, String& printerName);
    ~PortDialog() override;

    // Adds a port for every new queue the system lists (see QueueDiscovery);
    // answers the listing commands tried and what each gave.
    static std::vector<QueueDiscovery::Attempt> QuerySystemQueues();
    // Writes "ports" fax_queue with the path of the fax program beside the
    // running program.
    static void RegisterFaxQueue();

    // The port operations, each on the entry field's text.
    void NewPort();
    void DelPort();
    void ConnectPort();

    DECL_LINK(ClickBtnHdl, Button*);
    DECL_LINK(DoubleClickHdl, ComboBox*);
    DECL_LINK(ModifyHdl, Edit*);

    // The position among the keys of "ports" of the port OK connects to.
    std::uint16_t GetSelectedPort() const { return m_nSelectedPort; }

private:
    void FillPortList(bool showFaxPlaceholder);
    String PrinterDriver() const;
    // Runs the fax settings dialog (FaxConfDialog) over this dialog.
    void RunFaxSettings();

    String m_aPrinterName;
    std::uint16_t m_nSelectedPort = 0;

    ComboBox m_aPortBox;          // 3
    FixedText m_aPortText;        // 5
    GroupBox m_aPortGroup;        // 14
    PushButton m_aNewButton;      // 12
    PushButton m_aDelButton;      // 13
    PushButton m_aFaxButton;      // 15
    FixedText m_aPrinterText;     // 2
    FixedText m_aConnectText;     // 1
    GroupBox m_aPrinterGroup;     // 10
    CancelButton m_aCancelButton; // 11
    OKButton m_aOKButton;         // 4
};
