#include "platform/io/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

std::string reason(int code) {
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer); // the GNU form returns the text
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const auto v = static_cast<unsigned long>(::getpid()) ^ static_cast<unsigned long>(std::rand());
        std::memcpy(bytes, &v, std::min(sizeof v, sizeof bytes));
    }
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The target's own content at the start of the new file.
int copyInto(int to, const std::string& from) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0 || !writeAll(to, buffer, static_cast<std::size_t>(n), error)) break;
    }
    ::close(in);
    return error;
}

} // namespace

FileError::FileError(std::string path, int code)
    : std::runtime_error("Não foi possível gravar o arquivo \"" + path + "\": " + reason(code)), path_(std::move(path)),
      code_(code) {}

AtomicFile::AtomicFile(std::string target, Start start) : target_(std::move(target)) {
    struct stat st {};
    bool exists = ::lstat(target_.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
        exists = ::stat(target_.c_str(), &st) == 0;
    }
    if (start == Start::WithTarget && !exists) throw FileError(target_, ENOENT);

    if (exists && !S_ISREG(st.st_mode)) {
        inPlace_ = true;
        temp_ = target_;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | (start == Start::WithTarget ? O_APPEND : 0));
        if (fd_ < 0) throw FileError(target_, errno);
        return;
    }

    const std::string prefix = folderOf(target_) + "/." + nameOf(target_) + ".";
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = prefix + randomSuffix() + ".tmp";
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            const int code = errno;
            temp_.clear();
            throw FileError(target_, code);
        }
    }
    if (exists) {
        // The replacement keeps the permissions and, where allowed, the owner of the file it replaces.
        (void)::fchmod(fd_, st.st_mode & 07777);
        (void)::fchown(fd_, st.st_uid, st.st_gid);
    }
    if (start == Start::WithTarget)
        if (const int code = copyInto(fd_, target_)) fail(code);
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::fail(int code) {
    failed_ = code;
    discard();
    throw FileError(target_, code);
}

void AtomicFile::write(std::string_view bytes) {
    if (failed_) throw FileError(target_, failed_);
    if (fd_ < 0) throw FileError(target_, EBADF);
    int error = 0;
    if (!writeAll(fd_, bytes.data(), bytes.size(), error)) fail(error);
}

void AtomicFile::close() {
    if (failed_) throw FileError(target_, failed_);
    if (fd_ < 0) throw FileError(target_, EBADF);
    if (!inPlace_ && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    // EINTR: the descriptor is closed all the same and the data was synced above.
    if (::close(fd) != 0 && errno != EINTR) {
        failed_ = errno;
        if (!inPlace_) ::unlink(temp_.c_str());
        throw FileError(target_, failed_);
    }
    closed_ = true;
}

void AtomicFile::commit() {
    if (!closed_) close();
    closed_ = false;
    if (inPlace_) return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        failed_ = errno;
        ::unlink(temp_.c_str());
        throw FileError(target_, failed_);
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

void AtomicFile::discard() noexcept {
    if (closed_) {
        closed_ = false;
        if (!inPlace_) ::unlink(temp_.c_str());
        return;
    }
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    if (!inPlace_) ::unlink(temp_.c_str());
}

void writeFile(const std::string& target, std::string_view bytes) {
    AtomicFile file(target);
    file.write(bytes);
    file.commit();
}

} // namespace io
