#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace {

using Check = int (*)(const char*, const char*);

struct Library {
    std::unique_ptr<void, int (*)(void*)> handle{dlopen(DLLINSCE32_FILE, RTLD_NOW | RTLD_LOCAL), dlclose};
    Check check = handle ? reinterpret_cast<Check>(dlsym(handle.get(), "ConsisteInscricaoEstadual")) : nullptr;
};

class DllInscE32 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_NE(lib.check, nullptr) << "export ConsisteInscricaoEstadual missing";
    }
    int check(const char* registration, const char* uf) { return lib.check(registration, uf); }
    Library lib;
};

// A registration of each state as its tax authority prints it in its own examples (P) or, where
// none is printed, one computed here by hand from the published rule (C); the invalid one is the
// same with a wrong check digit.
struct StateCase {
    const char *uf, *valid, *invalid, *source;
};

const StateCase kStates[] = {
    {"AC", "01.004.823/001-12", "01.004.823/001-13", "P"},
    {"AL", "24000004-8", "24000004-9", "P"},
    {"AP", "03.012.345-9", "03.012.345-8", "P"},
    {"AM", "04.210.308-8", "04.210.308-9", "P"},
    {"BA", "123456-63", "123456-64", "P"},
    {"CE", "06000001-5", "06000001-6", "P"},
    {"DF", "07300001001-09", "07300001001-08", "P"},
    {"ES", "99999999-0", "99999999-1", "P"},
    {"GO", "10.987.654-7", "10.987.654-8", "P"},
    {"MA", "12000038-5", "12000038-6", "P"},
    {"MT", "0013000001-9", "0013000001-8", "P"},
    {"MS", "28312345-1", "28312345-2", "C"},
    {"MG", "062.307.904/0081", "062.307.904/0082", "P"},
    {"PA", "15-999999-5", "15-999999-6", "P"},
    {"PB", "06000001-5", "06000001-4", "P"},
    {"PR", "123.45678-50", "123.45678-51", "P"},
    {"PE", "0321418-40", "0321418-41", "P"},
    {"PI", "01234567-9", "01234567-8", "P"},
    {"RJ", "99.999.99-3", "99.999.99-4", "P"},
    {"RN", "20.040.040-1", "20.040.040-2", "P"},
    {"RS", "224/3658792", "224/3658793", "P"},
    {"RR", "24006628-1", "24006628-2", "P"},
    {"SC", "251.040.852", "251.040.853", "P"},
    {"SP", "110.042.490.114", "110.042.490.115", "P"},
    {"SE", "27123456-3", "27123456-4", "P"},
    {"TO", "29010227836", "29010227837", "P"},
    {"RO", "0000000062521-3", "0000000062521-4", "P"},
};

TEST_F(DllInscE32, EachStateAcceptsItsValidAndRefusesAWrongCheckDigit) {
    for (const auto& c : kStates) {
        EXPECT_EQ(check(c.valid, c.uf), 0) << c.uf << " " << c.valid;
        EXPECT_EQ(check(c.invalid, c.uf), 1) << c.uf << " " << c.invalid;
    }
}

TEST_F(DllInscE32, FurtherLayoutsOfSomeStates) {
    const struct {
        const char *uf, *registration;
        int expected;
    } cases[] = {
        {"BA", "612345-57", 0},                                   // 8 digits, modulus 11
        {"BA", "1000003-06", 0},                                  // 9 digits, modulus 10
        {"BA", "1000003-07", 1},         {"BA", "1234567-48", 0}, // 9 digits, second digit 2: modulus 10
        {"BA", "1623456-51", 0},                                  // 9 digits, second digit 6: modulus 11
        {"BA", "1623456-15", 1},         {"AM", "806089008", 0},
        {"PE", "18.1.001.0000004-9", 0},                                // former 14-digit registration
        {"PE", "18.1.001.0000004-8", 1}, {"RN", "20.0.040.040-0", 0},   // 10 digits
        {"RN", "20.0.040.040-1", 1},     {"RO", "101.62521-3", 0},      // former 9-digit registration
        {"RO", "101.62521-4", 1},        {"SP", "P-01100424.3/002", 0}, // rural producer
        {"SP", "P-01100424.4/002", 1},   {"SP", "p0110042430 02", 0},
        {"MG", "P-01100424.3/002", 1},                              // the producer's P is São Paulo's only
        {"MT", "130000019", 0},                                     // without its leading zeros
        {"TO", "29.022.783-6", 0},                                  // current 9-digit registration
        {"TO", "29.04.022783-6", 1},                                // 11 digits need a company kind of 01, 02, 03 or 99
        {"AL", "24100004-?", 1},         {"AL", "241000040", 1},    // third digit is not a company kind
        {"AP", "03.017.001-0", 1},       {"GO", "11.094.402-0", 0}, // the one number with two accepted digits
        {"GO", "11.094.402-1", 0},       {"GO", "30.987.654-7", 1}, // not a Goiás prefix
        {"RR", "25006628-1", 1},         {"AC", "02.004.823/001-12", 1},
        {"DF", "08300001001-09", 1},     {"MA", "13000038-5", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.registration, c.uf), c.expected) << c.uf << " " << c.registration;
}

TEST_F(DllInscE32, PunctuationIsIgnoredAnythingElseIsInvalid) {
    const struct {
        const char *registration, *uf;
        int expected;
    } cases[] = {
        {"110042490114", "SP", 0},
        {"110.042.490.114", "SP", 0},
        {"110-042/490 114", "SP", 0},
        {" 110042490114 ", "SP", 0},
        {"110042490114", "sp", 0},
        {"ISENTO", "SP", 1},
        {"isento", "SP", 1},
        {"", "SP", 1},
        {"...", "SP", 1},
        {"110042490114X", "SP", 1},
        {"1100424901140", "SP", 1}, // one digit too many
        {"11004249011", "SP", 1},   // one too few
        {"110042490114", "XX", 1},
        {"110042490114", "", 1},
        {"110042490114", "EX", 1},
        {"12345663\xE7", "BA", 1}, // a CP1252 letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(check(c.registration, c.uf), c.expected) << "[" << c.registration << "] " << c.uf;
}

TEST_F(DllInscE32, MissingArgumentIsInvalidNotACrash) {
    EXPECT_EQ(check(nullptr, "SP"), 1);
    EXPECT_EQ(check("110042490114", nullptr), 1);
}

} // namespace
