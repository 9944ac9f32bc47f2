#pragma once

#include "console/ScratchDirectory.hpp"

#include <string>
#include <utility>
#include <vector>

// A private copy of the directories a command would change, so that a dry
// run can do the real work in the copy and then report what it did there:
// every file and link made, removed or changed, named by the path it would
// have had. Nothing outside the copy is written.
//
// Mirror copies a directory: its regular files (Type 1 font files, which
// nothing rewrites, as hard links where the file system allows), its
// symbolic links as links with the same targets, and its subdirectories to
// the depth given. Files are copied rather than linked because the font
// bookkeeping writes some of them in place, through links.
class ShadowTree {
public:
    enum class ChangeKind { Created, Removed, Changed };
    struct Change {
        ChangeKind kind;
        std::string path;      // the real path
        std::string target;    // for a link: its target, copy paths mapped back
        bool isLink = false;
        std::string before;    // for a changed regular file: its bytes before and after
        std::string after;
    };

    // Makes the private directory under TMPDIR (else /tmp); Ok() tells
    // whether that worked, Error() why not. The copy goes, whatever it
    // holds, with the object.
    ShadowTree();

    bool Ok() const { return !m_root.empty(); }
    const std::string& Error() const { return m_error; }

    // The copy of real (a directory), made on the first call for it; depth
    // 0 copies no subdirectory (they become links to the real ones, for
    // reading). names, when not empty, restricts the top level to these
    // entries; the others are left out, so that nothing the command makes
    // there can reach the real directory. Empty with Error() set when the
    // copy fails.
    std::string Mirror(const std::string& real, int depth, const std::vector<std::string>& names = {});

    // Every difference between the copies and their real directories, in
    // path order.
    std::vector<Change> Changes() const;

    // The text with every copy's path replaced by its real one.
    std::string ToReal(std::string text) const;

private:
    struct Mirrored {
        std::string real;
        std::string copy;
        int depth;
        std::vector<std::string> names;
    };
    bool copyDir(const std::string& from, const std::string& to, int depth, const std::vector<std::string>& names);
    void compareDir(const Mirrored& m, const std::string& realDir, const std::string& copyDir, int depth,
                    bool top, std::vector<Change>& out) const;

    ScratchDirectory m_scratch;
    std::string m_root;  // m_scratch's path, empty when it could not be made
    std::string m_error;
    std::vector<Mirrored> m_mirrored;
};
