#include "afm/FileSwap.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "afm/MetricConverter.hpp"

namespace kestrel {

namespace {

int moveFile(const DirEntry& from, const DirEntry& to) {
    return from.MoveTo(to);
}

int renameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

}  // namespace

bool isSwapName(const DirEntry& target) {
    String ext = target.GetExtension();
    return ext == "tmp" || ext == "tp2";
}

int moveNoReplace(const DirEntry& from, const DirEntry& to, NoReplaceRename rename) {
    if (!rename) rename = renameNoReplace;
    const char* src = from.GetFull().GetBuffer();
    const char* dst = to.GetFull().GetBuffer();
    if (rename(src, dst) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The file system cannot rename without replacing: a second link, which
    // fails where a file is in the way, then the old name removed.
    if (::link(src, dst) != 0) return errno;
    if (::unlink(src) != 0) {
        int err = errno;
        ::unlink(dst);
        return err;
    }
    return 0;
}

int replaceWithTemp(const DirEntry& target, const DirEntry& temp, MoveFunction move) {
    if (!move) move = moveFile;
    DirEntry aside(target);
    aside.SetExtension("tp2");
    // A "tp2" file that was there before is not ours: the move aside never
    // replaces it, and when it fails the next move replaces target directly
    // (a rename over it, so target holds the old or the new content
    // throughout).
    bool movedAside = moveNoReplace(target, aside) == 0;
    if (move(temp, target) == 0) {
        if (movedAside) aside.Kill();
        return MetricOk;
    }
    temp.Kill();
    if (movedAside) moveNoReplace(aside, target);
    return MetricCannotReplace;
}

}  // namespace kestrel
