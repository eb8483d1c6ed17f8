// A library named like the state-registration check that lacks its export.
extern "C" __attribute__((visibility("default"))) int OutraRotina() {
    return 0;
}
