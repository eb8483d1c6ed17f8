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
};

// The whole file at once, through an AtomicFile.
void writeFile(const std::string& target, std::string_view bytes);

} // namespace io
