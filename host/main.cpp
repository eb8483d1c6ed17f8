// erp-host: the host program's stand-in. It grows into the loader of the plug-ins; until then it
// only says how it is meant to be called.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    std::fprintf(stderr, "usage: erp-host --plugin <library.so> [--modal]\n");
    return argc > 1 ? 2 : 0;
}
