#pragma once
// A small file system of the test's own (a tmpfs mount), to see what the system does when the disk
// is full. Mounting needs the right to mount; where it is refused, mounted() is false and reason()
// says why, for GTEST_SKIP.
#include <cstddef>
#include <string>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes = 256 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // The mount point.
    const std::string& folder() const { return folder_; }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    // Takes every free byte left, with a file of its own, so the next write fails with ENOSPC.
    void fillUp();
    // The names in the mount point, the filler excluded, sorted.
    std::string listing() const;

private:
    std::string folder_;
    std::string reason_;
    bool mounted_ = false;
};

// The bytes of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

} // namespace testsupport
