// The export of libDllInscE32.so: the check the fiscal plug-ins load by file name.

#include "platform/statereg/StateRegistration.h"

// Both texts are zero-terminated ANSI (CP1252) strings; 1 means an invalid registration, 0 a
// valid one. A missing argument is an invalid registration, never a crash of the caller.
extern "C" __attribute__((visibility("default"))) int ConsisteInscricaoEstadual(const char* inscricao, const char* uf) {
    if (inscricao == nullptr || uf == nullptr) return 1;
    return statereg::isValid(inscricao, uf) ? 0 : 1;
}
