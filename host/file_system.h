// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cartivo::host {

struct DriveInfo {
    char letter = 'C';
    std::string label;  // the native folder's name, to tell drives apart
    bool ready = true;
};

// The files as the launcher sees them: DOS paths with drive letters, DOS-like file search,
// per-drive current directories, what DOS programs can reach, and the native paths of the
// desktop. Every failure throws HostError.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // First ordinary file matching the pattern (wildcards in the last component), without its
    // directory. Empty only when no file matches: a search that cannot tell (a folder on the
    // way that cannot be read or reached, a drive that is not ready) throws, naming the folder
    // and the reason, since the file may be there all the same. A name without wildcards that
    // is a file as spelt is found in a folder that may be entered but not listed.
    virtual std::string FindFirstFile(const std::string& pattern) const = 0;
    virtual void DeleteFiles(const std::string& pattern) = 0;
    virtual void MakeDirectory(const std::string& path) = 0;
    // Removes an empty folder; a link in place of a folder goes alone, whatever it leads to.
    virtual void RemoveDirectory(const std::string& path) = 0;
    // Whether the path's last name is a link (a symbolic link, a junction) rather than a file
    // or folder of its own, whatever it leads to.
    virtual bool IsLink(const std::string& path) const = 0;

    virtual void ChangeDrive(const std::string& drive) = 0;
    virtual void ChangeDirectory(const std::string& path) = 0;
    virtual std::string CurrentDirectory() const = 0;

    // What the drive, directory and file lists of the selectors show.
    virtual std::vector<DriveInfo> Drives() const = 0;
    // The full path of an existing directory as the host spells it ("C:\" at a root). A drive
    // text such as "d:" gives that drive's current directory.
    virtual std::string DirectoryPath(const std::string& path) const = 0;
    // Whether the path names an existing folder, as DirectoryPath would find it; false for a
    // file or nothing there. A drive that cannot be reached still throws.
    virtual bool IsDirectory(const std::string& path) const = 0;
    // Sub-folders and ordinary files of a directory, hidden ones left out, sorted ignoring case.
    // Files match any of the ";"-separated patterns.
    virtual std::vector<std::string> ListDirectories(const std::string& path) const = 0;
    virtual std::vector<std::string> ListFiles(const std::string& path,
                                               const std::string& patterns) const = 0;

    // Creates or empties the file, then writes each line with CR LF.
    virtual void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) = 0;
    // Like WriteTextFile, but on failure the previous file is left exactly as it was.
    virtual void ReplaceTextFile(const std::string& path,
                                 const std::vector<std::string>& lines) = 0;
    // The first lines of a text file, at most `lineLimit` of them; what follows is ignored,
    // however long.
    // A text whose lines, each with its CR LF, take more than the host's limit for text files is
    // refused as it is written, and as it is read when the lines asked for lie beyond it.
    virtual std::vector<std::string> ReadTextFile(const std::string& path,
                                                  std::size_t lineLimit) const = 0;
    std::vector<std::string> ReadTextFile(const std::string& path) const {
        return ReadTextFile(path, std::numeric_limits<std::size_t>::max());
    }

    // A folder as the host found it. The host finds it again by its own reference, so a native
    // name that DOS text cannot carry (a trailing blank, a backslash) still names this folder;
    // the DOS text is for showing.
    class Folder {
    public:
        Folder(std::string reference, std::string dosText)
            : reference_(std::move(reference)), dosText_(std::move(dosText)) {}
        const std::string& DosText() const { return dosText_; }
        // Meaningful only to the host that gave it.
        const std::string& Reference() const { return reference_; }

    private:
        std::string reference_;
        std::string dosText_;
    };
    virtual Folder CurrentFolder() const = 0;
    // ReplaceTextFile for the plain file name in the folder, spelt as the folder spells it.
    virtual void ReplaceTextFileIn(const Folder& folder, const std::string& name,
                                   const std::vector<std::string>& lines) = 0;
    // Removes a folder of the launcher's own with its ordinary files (a link to a file goes
    // alone) and the hidden staging folders that the unpacker we ship leaves when it is killed
    // part way; a folder that holds no ordinary file is left as it is, and one that holds
    // anything else is refused as not empty once its files are gone. A link in the folder's
    // place goes alone, whatever it leads to. Nothing outside the folder is ever reached, also
    // when its name is given to another folder or a link meanwhile.
    virtual void ClearFolder(const std::string& path) = 0;

    // What DOS programs can reach. DOS opens only 8.3 names, on the drives its emulator of
    // the platform gives it.
    //
    // Whether a DOS program started now could open the path as it is written (a relative
    // path from the current directory).
    virtual bool DosCanOpen(const std::string& path) const = 0;
    // Makes target, which must not exist, name the ordinary file source: a link where the
    // platform's DOS programs follow one, a copy otherwise. Deleting target never touches
    // source. Target's folder must be a folder of its own, not a link to one.
    virtual void LinkOrCopyFile(const std::string& source, const std::string& target) = 0;
    // Whether the two paths lead to one file, through links or not, as a link LinkOrCopyFile
    // made leads to its source. False when either leads to no file.
    virtual bool SameFile(const std::string& first, const std::string& second) const = 0;

    // What the desktop hands over: the DOS path of the native file (a relative path taken from
    // the folder the program started in), the native names kept as they are, through the
    // drive whose folder holds it, the deepest one (the longest real native name). Of two
    // equally deep, the one found following the most of the path's links: a D: whose path
    // keeps a linked folder as written loses to an E: on the folder that link leads to. Of two
    // on one folder, the lower letter.
    // A missing file, a folder, and a file that no drive reaches are refused with a message
    // that names the file, for a box.
    virtual std::string DosPathOfNative(const std::string& nativePath) const = 0;
    // A name of the file the path leads to, the same in every process on this machine however
    // the path reaches it; the file need not exist.
    virtual std::string FileIdentity(const std::string& path) const = 0;
    // Why someone other than the user and the system's administrator could have written the
    // existing file the path leads to, or put another in its place: another user owns it or
    // may write into it, or into a folder on the way; nothing when no one else could. A file
    // that says which program to start is not taken from such a place.
    virtual std::optional<std::string> ForeignControl(const std::string& path) const = 0;
};

}  // namespace cartivo::host
