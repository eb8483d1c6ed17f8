// The exports of libentrak.so. The host calls them on its user-interface thread in this order: DBSync,
// ex_categoria_nota_entrada as often as it likes, LibExit; exceptions raised inside them reach the host.
#include "plugins/entrak/EntrakPlugin.h"
#include "contracts/Registration.h"
#include "frame/U_Library.h"

#include <exception>

#define ENTRAK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// What runs when the host loads the library: the service contracts (all but the fuel-control unit)
// register with the SOAP registries, then the library's start block.
struct Inicio {
    Inicio() {
        contracts::RegisterEntrakContracts();
        // An error cannot leave a library that is being loaded; the first export tries the start
        // block again and the error reaches the host there.
        try {
            frame::IniciaBiblioteca();
        } catch (const std::exception&) {
        }
    }
} inicio;
} // namespace

ENTRAK_EXPORT void DBSync(void*, void* handle, void*) {
    frame::DBSync(handle);
}

// Any non-zero flag is modal. A modeless list closed by the clerk is freed; the host goes on.
ENTRAK_EXPORT void ex_categoria_nota_entrada(void*, void* modal) {
    frame::AbreJanelaPrincipal(modal != nullptr, categories::CriaJanelaPrincipalEntrak, frame::AoFechar::Libera);
}

// No grid-pack units loader to finalise: its result is 0.
ENTRAK_EXPORT int LibExit() {
    frame::LibExit();
    return 0;
}
