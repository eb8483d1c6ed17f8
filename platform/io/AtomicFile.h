#pragma once

// The one way the system writes a file. The bytes go to a temporary file beside the target; commit()
// checks that everything reached the disk, then renames it over the target in one step. Until then,
// and whenever anything fails, the earlier file stays exactly as it was and the temporary file is
// removed, so a full disk or a crash never leaves a truncated export where a good one stood.
//
//     io::AtomicFile f(path);          // raises io::FileError when the folder refuses the file
//     f.write(bytes);                  // raises at the first refused write; later calls raise too
//     f.commit();                      // flush, sync, close, rename: raises, and keeps the earlier file
//
// A caller with its own work to finish between the two (a transaction to commit only when the file
// is known to be on the disk) calls close() first: sync and close, the target untouched; commit()
// then only renames, and discard() still removes the new file.
//
// An AtomicFile destroyed without commit() is abandoned: the target is untouched. Writes are not
// buffered here; callers that write many small pieces buffer them themselves. A library that can only
// write by file name (the .xlsx writer) is given tempPath() and commit() still checks the result.
// A target that exists and is not a regular file (/dev/null, a pipe) cannot be replaced: it is written
// in place and commit() only closes it. A symbolic link is followed, so the file it names is replaced.

#include <stdexcept>
#include <string>
#include <string_view>

namespace io {

// The file system refused the file: its own reason (errno) and the file it was about.
// what(): Não foi possível gravar o arquivo "<target>": <the system's text for the error>
class FileError : public std::runtime_error {
public:
    FileError(std::string path, int code);
    int code() const { return code_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int code_;
};

class AtomicFile {
public:
    enum class Start {
        Empty,      // the new file starts empty
        WithTarget, // the new file starts as a copy of the target, which must exist (appending)
    };

    explicit AtomicFile(std::string target, Start start = Start::Empty);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    // Syncs and closes the new file without putting it in place; raises what failed (the new file is
    // then gone). Nothing more can be written; commit() or discard() follow.
    void close();
    // Puts the file in place. After a failure (here or in an earlier write) it raises that failure and
    // the target is as it was before the AtomicFile was made.
    void commit();
    // Abandons the new file; does nothing once committed or failed.
    void discard() noexcept;

    // Open: neither committed, discarded nor failed.
    bool isOpen() const { return fd_ >= 0; }
    const std::string& target() const { return target_; }
    const std::string& tempPath() const { return temp_; }

private:
    [[noreturn]] void fail(int code);

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int failed_ = 0;
    bool inPlace_ = false;
    bool closed_ = false; // synced and closed, waiting for its rename
};

// The whole file at once, through an AtomicFile.
void writeFile(const std::string& target, std::string_view bytes);

} // namespace io
