// main() of every test binary: widgets offscreen, and the binary's own database dropped at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace testsupport {
void dropDatabase();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    try {
        testsupport::dropDatabase();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not drop the test database: %s\n", e.what());
    }
    return status;
}
