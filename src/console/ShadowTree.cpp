/*
 * Builds partial copies of real directories under one scratch directory and later compares each
 * copy with its original. Mirror numbers the copies and records each one with its depth and name
 * filter, and Changes walks those records again under the same limits, so entries that were never
 * copied do not show up as removals. Links are examined as links throughout, never through their
 * targets. ToReal turns paths inside the copies back into real ones, both for callers and for the
 * link targets being compared.
 */
#include "console/ShadowTree.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool readBytes(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The extension is compared in lower case, so "A.PFB" counts too.
bool isFontFile(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".pfb" || ext == ".pfa";
}

// An empty list means no restriction.
bool wanted(const std::vector<std::string>& names, const std::string& name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// m_root and m_error are filled from m_scratch, so m_scratch has to stay declared before them.
ShadowTree::ShadowTree()
    : m_scratch("kestrel-dry-run"), m_root(m_scratch.Path().string()), m_error(m_scratch.Error()) {}

// Each level passes depth - 1 down: with depth 1 the direct subdirectories are copied, and the
// directories inside those become links. False means m_error is set and the copy may be partial.
bool ShadowTree::copyDir(const std::string& from, const std::string& to, int depth,
                         const std::vector<std::string>& names) {
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec) {
        m_error = "cannot make " + to + ": " + ec.message();
        return false;
    }
    // ec belongs to the iteration and e to a single entry. A failed increment ends the loop, and
    // the check after the loop reports it.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path source = it->path();
        const std::string name = source.filename().string();
        const fs::path target = fs::path(to) / name;
        std::error_code e;
        const fs::file_status own = fs::symlink_status(source, e);
        if (e) continue;
        if (!wanted(names, name)) {
            // Outside what the command edits: left out of the copy.
            continue;
        } else if (fs::is_symlink(own)) {
            fs::create_symlink(fs::read_symlink(source, e), target, e);
        } else if (fs::is_directory(own)) {
            // The empty name list lifts the restriction below the top level.
            if (depth > 0 && !copyDir(source.string(), target.string(), depth - 1, {})) return false;
            if (depth == 0) fs::create_symlink(source, target, e);
        } else if (fs::is_regular_file(own)) {
            // When the hard link fails, for instance across file systems, the font is copied like
            // other files.
            if (!isFontFile(source) || ::link(source.c_str(), target.c_str()) != 0)
                fs::copy_file(source, target, fs::copy_options::overwrite_existing, e);
        }
        if (e) {
            m_error = "cannot copy " + source.string() + ": " + e.message();
            return false;
        }
    }
    if (ec) {
        m_error = "cannot read the directory " + from + ": " + ec.message();
        return false;
    }
    return true;
}

std::string ShadowTree::Mirror(const std::string& real, int depth, const std::vector<std::string>& names) {
    if (m_root.empty()) return std::string();
    std::error_code ec;
    // Resolving links and dots first lets two spellings of one directory share a copy.
    const std::string canonical = fs::weakly_canonical(real, ec).string();
    for (const Mirrored& m : m_mirrored)
        if (m.real == canonical) return m.copy;
    // The number is the count of copies so far: 0 for the first, 1 for the second.
    const std::string copy = m_root + "/" + std::to_string(m_mirrored.size());
    if (!copyDir(canonical, copy, depth, names)) return std::string();
    // Recorded only after a complete copy. A later call for the same directory gets this copy,
    // whatever depth and names it passes.
    m_mirrored.push_back({canonical, copy, depth, names});
    return copy;
}

std::string ShadowTree::ToReal(std::string text) const {
    // Longest copies first, so that ".../1" never eats into ".../10".
    std::vector<const Mirrored*> order;
    for (const Mirrored& m : m_mirrored) order.push_back(&m);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->copy.size() > b->copy.size(); });
    for (const Mirrored* m : order)
        for (std::size_t at = text.find(m->copy); at != std::string::npos;
             at = text.find(m->copy, at + m->real.size()))
            text.replace(at, m->copy.size(), m->real);
    return text;
}

void ShadowTree::compareDir(const Mirrored& m, const std::string& realDir, const std::string& copyDir, int depth,
                            bool top, std::vector<Change>& out) const {
    // The union of both listings, so that entries present on only one side are visited too, each
    // name once.
    std::set<std::string> names;
    std::error_code ec;
    for (const std::string& dir : {realDir, copyDir})
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            names.insert(it->path().filename().string());
    for (const std::string& name : names) {
        // A name outside the filter was not copied and would otherwise look removed.
        if (top && !wanted(m.names, name)) continue;
        const fs::path real = fs::path(realDir) / name, copy = fs::path(copyDir) / name;
        std::error_code e1, e2;
        const fs::file_status rs = fs::symlink_status(real, e1), cs = fs::symlink_status(copy, e2);
        const bool inReal = !e1 && fs::exists(rs), inCopy = !e2 && fs::exists(cs);
        // A subdirectory below the depth copied is the real one, linked.
        if (inReal && fs::is_directory(rs) && depth == 0) continue;
        // A directory on both sides is no change in itself; only its contents are compared.
        if (inCopy && fs::is_directory(cs) && inReal && fs::is_directory(rs)) {
            if (depth > 0) compareDir(m, real.string(), copy.string(), depth - 1, false, out);
            continue;
        }
        Change change{};
        change.path = real.string();
        if (inCopy && !inReal) {
            change.kind = ChangeKind::Created;
            change.isLink = fs::is_symlink(cs);
            if (change.isLink) change.target = ToReal(fs::read_symlink(copy, e2).string());
        } else if (inReal && !inCopy) {
            change.kind = ChangeKind::Removed;
            change.isLink = fs::is_symlink(rs);
            if (change.isLink) change.target = fs::read_symlink(real, e1).string();
        } else if (fs::is_symlink(rs) || fs::is_symlink(cs)) {
            const std::string before = fs::is_symlink(rs) ? fs::read_symlink(real, e1).string() : std::string();
            const std::string after = fs::is_symlink(cs) ? ToReal(fs::read_symlink(copy, e2).string()) : std::string();
            if (fs::is_symlink(rs) == fs::is_symlink(cs) && before == after) continue;
            change.kind = ChangeKind::Changed;
            change.isLink = fs::is_symlink(cs);
            change.target = after;
        } else if (fs::is_regular_file(rs) && fs::is_regular_file(cs)) {
            // Contents decide, not times, so a file rewritten with the same bytes is not reported.
            if (!readBytes(real, change.before) || !readBytes(copy, change.after) || change.before == change.after)
                continue;
            change.kind = ChangeKind::Changed;
        } else {
            continue;
        }
        out.push_back(std::move(change));
    }
}

std::vector<ShadowTree::Change> ShadowTree::Changes() const {
    std::vector<Change> out;
    for (const Mirrored& m : m_mirrored) compareDir(m, m.real, m.copy, m.depth, true, out);
    std::sort(out.begin(), out.end(), [](const Change& a, const Change& b) { return a.path < b.path; });
    return out;
}
