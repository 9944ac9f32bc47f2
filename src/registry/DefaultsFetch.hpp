#pragma once

#include "common/MessageTitles.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "registry/PrinterRegistry.hpp"
#include "registry/RegistryOwner.hpp"

class Config;

// Resource numbers of the fetch's texts.
namespace FetchText {
constexpr int ProfileUnreadable = 1016;  // error: the profile in use "%s" cannot be read
constexpr int PrivateNotMade = 1017;     // error: the private copy "%s" cannot be made
constexpr int DefaultDiffers = 1019;     // question: the current and the system default printer
constexpr int PortDiffers = 1020;        // question: a port's private and system command
constexpr int PrinterDiffers = 1021;     // question: a printer's private and system entry
constexpr int TitleProfile = MessageTitle::Profile;
}  // namespace FetchText

// The installation defaults fetch. While the installation's profile is in
// use it makes the private profile "$HOME/.Xpdefaults" as a byte copy of it
// and switches to it; once the private profile is in use it merges the
// installation's profile into it (driver catalogue, default printer, ports,
// printers and setup sections), asking the owner before it replaces what
// differs. The default printer in memory is the registry's.
class KESTREL_EXPORT DefaultsFetch {
public:
    DefaultsFetch(RegistryOwner& owner, PrinterRegistry& registry);

    // Runs the mode the profile service's state asks for, after the
    // installation check (with its warning). True when the profile in use
    // changed, so that its owner loads the registry again.
    bool Run();

    // The private copy. Every read and write is checked: when one fails,
    // the partial copy is deleted, error 1016 or 1017 says which file, and
    // the installation's profile stays in use.
    bool MakePrivateCopy();
    // The merge of the installation's profile into the private one.
    void MergeSystemProfile();

    // Size of the copy's blocks.
    static constexpr std::size_t BlockSize = 2048;

private:
    void mergeDefaultPrinter(Config& system, Config& own);
    // Every key of group from system into own; differing values only
    // after question textId.
    void mergeGroup(Config& system, Config& own, const char* group, int textId);
    void mergeSetupSection(Config& system, Config& own, const String& group, bool deleteWhenEmpty);

    RegistryOwner& m_owner;
    PrinterRegistry& m_registry;
};
