#pragma once

#include "platform/tools/String.hpp"
#include "platform/tools/UniqueFd.hpp"

#include <functional>

// A file system path with its parts: name (last component), base (name
// without extension), extension (after the last separator, '.' by default)
// and parent. A DirEntry is only a name: nothing touches the file system
// except the operations that say so (Exists, MakeDir, MoveTo, Kill, ToAbs).
class DirEntry {
public:
    DirEntry() : m_path(".") {}
    explicit DirEntry(const String& path);

    // The path as given (normalised: no trailing '/', no "//").
    const String& GetFull() const { return m_path; }
    String GetName() const;
    String GetBase(char sep = '.') const;
    String GetExtension(char sep = '.') const;
    // Replaces the name's extension, or adds one when it has none.
    void SetExtension(const String& ext, char sep = '.');
    // Replaces the last component.
    void SetName(const String& name);
    // The directory that holds this entry ("." for a bare name, "/" for "/").
    DirEntry GetPath() const;
    // Drops the last component and answers it.
    String CutName();
    // Appends a component.
    DirEntry& operator+=(const String& component);
    friend DirEntry operator+(DirEntry d, const String& c) { d += c; return d; }

    bool IsAbs() const { return m_path.GetChar(0) == '/'; }
    // Makes the path absolute against the current working directory and
    // removes "." and ".." components. Answers false when the working
    // directory cannot be read.
    bool ToAbs();
    DirEntry Abs() const { DirEntry d(*this); d.ToAbs(); return d; }
    // Number of components of an absolute path ("/" has 0).
    std::size_t Level() const;
    // Component n (0 for the first under the root).
    String operator[](std::size_t n) const;

    bool Exists() const;
    bool IsDirectory() const;
    // True for a regular file, or a link that leads to one (not for a FIFO,
    // a device, a directory or a dangling link).
    bool IsRegularFile() const;
    // Creates the directory and any missing parents; true when it exists after.
    bool MakeDir() const;
    // Renames to target; 0 on success, else errno.
    int MoveTo(const DirEntry& target) const;
    // Deletes the file (or the empty directory); 0 on success, else errno.
    int Kill() const;
    // Copies the file's bytes to target through a temporary sibling of target
    // that is renamed into place, so target is never left half-written.
    // 0 on success, else errno; target is untouched on failure.
    int CopyTo(const DirEntry& target) const;
    // Writes this file anew: fill writes the whole content into the open
    // temporary sibling it is given, which is renamed over this file when
    // fill answers 0. Answers 0 on success, else fill's answer or errno;
    // the file is untouched and the temporary gone on failure.
    int ReplaceWith(const std::function<int(const UniqueFd& out)>& fill) const;

    // A new unique name of a file that does not exist yet, in the temporary
    // directory (TMPDIR, else /tmp) or in the given directory.
    static DirEntry TempName(const DirEntry* inDir = nullptr);
    // Creates a new file of a unique name in the temporary directory (TMPDIR,
    // else /tmp) or in inDir, readable and writable by its owner only, its
    // name ending in extension when one is given ("ps" gives "....ps"). The
    // name is chosen and the file created in one step (mkstemps), so nobody
    // can put a file or a link in its place in between. Answers 0 with the
    // name in path and the open file in file, else errno.
    static int CreateTempFile(DirEntry& path, UniqueFd& file, const String& extension = String(),
                              const DirEntry* inDir = nullptr);
    static DirEntry CurrentDir();
    static bool SetCurrentDir(const DirEntry& dir);

    friend bool operator==(const DirEntry& a, const DirEntry& b) { return a.m_path == b.m_path; }

private:
    String m_path;
};
