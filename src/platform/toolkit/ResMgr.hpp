#pragma once

#include "platform/toolkit/ResId.hpp"
#include "platform/toolkit/ResourceFile.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

// Resolves resource numbers against one resource file set.
//
// While a dialog's constructor builds its controls, the dialog's resource is
// the open context: control lookups and text lookups look there first (local
// String items before global strings). FreeResource closes it.
//
// Nothing here fails hard: a missing number or a broken file is reported
// once on standard error and the caller gets an empty result.
class KESTREL_EXPORT ResMgr {
public:
    // The manager of the set named prefix ("<prefix>/" in the resource
    // directory). The language is kept but selects nothing: there is one
    // set per prefix. Never answers null.
    static ResMgr* CreateResMgr(const char* prefix, std::uint16_t language);
    // Number of managers CreateResMgr made in this process.
    static int GetCreateCount();

    // The directory holding the resource sets: $KESTREL_RESOURCE_DIR when
    // set, else the installed set beside the shared library
    // (<library directory>/<path to the data directory>/kestrel/resources,
    // e.g. /usr/lib/x86_64-linux-gnu/../../share/kestrel/resources) when
    // that exists, else the source tree's resources/ folder.
    static String GetResourceDirectory();

    // A manager over an explicit folder of "*.res" files.
    explicit ResMgr(const String& setDirectory, std::uint16_t language = 0);
    ResMgr(const ResMgr&) = delete;
    ResMgr& operator=(const ResMgr&) = delete;

    const String& GetSetDirectory() const { return m_directory; }
    std::uint16_t GetLanguage() const { return m_language; }
    const ResourceSet& GetSet() const { return m_set; }

    // A text: a local String of the open context first, then a global
    // string. Missing: empty, and one line on standard error.
    String GetString(std::uint32_t number);
    bool HasString(std::uint32_t number) const;
    // A dialog or page resource; null (reported) when missing.
    const DialogResource* GetDialog(std::uint32_t number);
    // A picture's file path; empty (reported) when missing.
    String GetPicturePath(std::uint32_t number);

    // The resource context of a dialog being built.
    void PushContext(const DialogResource* dialog, std::uint32_t number);
    void PopContext();
    bool IsContextOpen() const { return !m_context.empty(); }
    // The control with this local id in the open context; null (reported)
    // when there is no context or no such control. A context whose dialog
    // was missing reports nothing more (its number was reported already).
    const ResItem* GetControl(std::uint32_t localId);

    // Reports "resource <what> <number> ..." once per kind and number.
    void ReportMissing(const char* what, std::uint32_t number);

private:
    String m_directory;
    std::uint16_t m_language = 0;
    ResourceSet m_set;
    // (dialog or null, its number)
    std::vector<std::pair<const DialogResource*, std::uint32_t>> m_context;
    std::set<std::pair<String, std::uint32_t>> m_reported;
};
