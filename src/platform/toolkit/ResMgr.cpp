#include "platform/toolkit/ResMgr.hpp"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

int g_createCount = 0;

// Where an installed library finds the resource file set, relative to its
// own directory: the build writes in the path from the installation's
// library directory to its data directory.
#ifndef KESTREL_RESOURCES_FROM_LIBRARY
#define KESTREL_RESOURCES_FROM_LIBRARY "../share/kestrel/resources"
#endif

bool IsDirectory(const String& path) {
    struct stat st {};
    return !path.IsEmpty() && stat(path.GetBuffer(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory of the loaded object that holds this code (the shared
// library, or the program when linked statically).
String OwnObjectDirectory() {
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&OwnObjectDirectory), &info) == 0 || !info.dli_fname) return String();
    String file(info.dli_fname);
    std::size_t slash = file.SearchBackward('/');
    if (slash == String::NotFound) return String(".");
    return file.Copy(0, slash);
}

}  // namespace

int ResMgr::GetCreateCount() { return g_createCount; }

String ResMgr::GetResourceDirectory() {
    if (const char* env = std::getenv("KESTREL_RESOURCE_DIR"); env && *env) return String(env);
    String beside = OwnObjectDirectory();
    if (!beside.IsEmpty()) {
        String installed = beside + "/" KESTREL_RESOURCES_FROM_LIBRARY;
        if (IsDirectory(installed)) return installed;
    }
    // Last resort for uninstalled builds: the source tree's resources/,
    // found from where this file was compiled.
    String self(__FILE__);
    std::size_t at = self.Search("src/platform/toolkit/ResMgr.cpp");
    if (at != String::NotFound) return self.Copy(0, at) + "resources";
    return String("resources");
}

ResMgr* ResMgr::CreateResMgr(const char* prefix, std::uint16_t language) {
    ++g_createCount;
    String dir = GetResourceDirectory() + "/" + String(prefix ? prefix : "");
    return new ResMgr(dir, language);
}

ResMgr::ResMgr(const String& setDirectory, std::uint16_t language)
    : m_directory(setDirectory), m_language(language) {
    m_set.LoadDirectory(setDirectory);
    // A broken file is told once, here; everything that parsed is usable.
    for (const ResourceError& e : m_set.Errors())
        std::fprintf(stderr, "kestrel: resource error: %s\n", e.ToString().GetBuffer());
}

void ResMgr::ReportMissing(const char* what, std::uint32_t number) {
    if (!m_reported.insert({String(what), number}).second) return;
    std::fprintf(stderr, "kestrel: resource %s %u is missing from %s\n", what, number, m_directory.GetBuffer());
}

bool ResMgr::HasString(std::uint32_t number) const {
    if (!m_context.empty() && m_context.back().first && m_context.back().first->strings.count(number)) return true;
    return m_set.FindString(number) != nullptr;
}

String ResMgr::GetString(std::uint32_t number) {
    if (!m_context.empty() && m_context.back().first) {
        auto it = m_context.back().first->strings.find(number);
        if (it != m_context.back().first->strings.end()) return it->second;
    }
    if (const String* s = m_set.FindString(number)) return *s;
    ReportMissing("text", number);
    return String();
}

const DialogResource* ResMgr::GetDialog(std::uint32_t number) {
    const DialogResource* d = m_set.FindDialog(number);
    if (!d) ReportMissing("dialog", number);
    return d;
}

String ResMgr::GetPicturePath(std::uint32_t number) {
    if (const PictureResource* p = m_set.FindPicture(number)) return p->path;
    ReportMissing("picture", number);
    return String();
}

void ResMgr::PushContext(const DialogResource* dialog, std::uint32_t number) {
    m_context.emplace_back(dialog, number);
}

void ResMgr::PopContext() {
    if (!m_context.empty()) m_context.pop_back();
}

const ResItem* ResMgr::GetControl(std::uint32_t localId) {
    if (m_context.empty()) {
        ReportMissing("control (no dialog being built)", localId);
        return nullptr;
    }
    const auto& [dialog, number] = m_context.back();
    if (!dialog) return nullptr;  // the dialog itself was reported missing
    if (const ResItem* item = dialog->FindControl(localId)) return item;
    if (m_reported.insert({String("control of dialog ") + String::CreateFromInt(number), localId}).second)
        std::fprintf(stderr, "kestrel: resource control %u is missing from dialog %u\n", localId, number);
    return nullptr;
}
