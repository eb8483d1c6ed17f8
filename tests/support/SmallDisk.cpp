#include "tests/support/SmallDisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {
const char* const kFiller = ".filler";
}

SmallDisk::SmallDisk(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fiskel-disk-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        reason_ = std::string("no temporary folder: ") + std::strerror(errno);
        return;
    }
    folder_ = buffer.data();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("fiskel-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        reason_ = std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) + ")";
        ::rmdir(folder_.c_str());
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void SmallDisk::fillUp() {
    const int fd = ::open(file(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    for (std::size_t size = block.size(); size > 0;) {
        if (::write(fd, block.data(), size) < 0) size /= 2;
    }
    ::close(fd);
}

std::string SmallDisk::listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
        if (e.path().filename() != kFiller) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testsupport
