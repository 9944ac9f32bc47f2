#include "afm/FileSwap.hpp"

#include "afm/MetricConverter.hpp"

namespace kestrel {

namespace {

int moveFile(const DirEntry& from, const DirEntry& to) {
    return from.MoveTo(to);
}

}  // namespace

bool isSwapName(const DirEntry& target) {
    String ext = target.GetExtension();
    return ext == "tmp" || ext == "tp2";
}

int replaceWithTemp(const DirEntry& target, const DirEntry& temp, MoveFunction move) {
    if (!move) move = moveFile;
    DirEntry aside(target);
    aside.SetExtension("tp2");
    // When this move fails, the next one replaces target directly, and a
    // "tp2" file that was there before is not ours to delete.
    bool movedAside = move(target, aside) == 0;
    if (move(temp, target) == 0) {
        if (movedAside) aside.Kill();
        return MetricOk;
    }
    temp.Kill();
    if (movedAside) move(aside, target);
    return MetricCannotReplace;
}

}  // namespace kestrel
