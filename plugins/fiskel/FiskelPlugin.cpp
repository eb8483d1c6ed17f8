// The exports of libfiskel.so. The host calls them on its user-interface thread in this order: DBSync,
// Ex_F_ApuracaoIcmsIPI as often as it likes, LibExit; exceptions raised inside them reach the host.
#include "assessment/Exportadores.h"
#include "assessment/JanelaPrincipal.h"
#include "contracts/Registration.h"
#include "declarations/Exportadores.h"
#include "efd/v002-004/Exportadores.h"
#include "efd/v005-009/Exportadores.h"
#include "efd/v010-014/Exportadores.h"
#include "efd/v015-018/Exportadores.h"
#include "frame/UDeDadosParaJSON.h"
#include "frame/U_Library.h"

#include <exception>

#define FISKEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// What runs when the host loads the library: the service contracts register with the SOAP
// registries, the exporters of the statutory files with the workbench's factory and the boleto
// mapping lists are built, then the library's start block; the lists go when the library is unloaded.
struct Inicio {
    Inicio() {
        contracts::RegisterFiskelContracts();
        declaracoes::RegistraExportadores(exportacao::fabrica());
        efd::RegistraExportadores(exportacao::fabrica());
        efd::v010::RegistraExportadores(exportacao::fabrica());
        efd::v005::RegistraExportadores(exportacao::fabrica());
        efd::v002::RegistraExportadores(exportacao::fabrica());
        frame::IniciaDeDadosParaJSON();
        // An error cannot leave a library that is being loaded; the first export tries the start
        // block again and the error reaches the host there.
        try {
            frame::IniciaBiblioteca();
        } catch (const std::exception&) {
        }
    }
    ~Inicio() { frame::FinalizaDeDadosParaJSON(); }
} inicio;
} // namespace

FISKEL_EXPORT void DBSync(void*, void* handle, void*) {
    frame::DBSync(handle);
}

FISKEL_EXPORT void Ex_F_ApuracaoIcmsIPI(void*, void* modal, void*) {
    // Only the flag's low byte counts.
    const bool modalFlag = (reinterpret_cast<unsigned long>(modal) & 0xffu) != 0;
    frame::AbreJanelaPrincipal(modalFlag, frame::CriaJanelaPrincipalFiskel);
}

FISKEL_EXPORT void LibExit() {
    frame::LibExit();
}
