#include "contracts/Registration.h"
#include "contracts/TransportUnits.h"

#include "contracts/partners/ApisulLog.h"
#include "contracts/partners/InvoiceCareServices1.h"
#include "contracts/partners/U_AverbacaoSeguroATM.h"
#include "contracts/partners/U_RoterizacaoVisilogWS.h"
#include "contracts/partners/WSIntegracaoRavex.h"
#include "contracts/partners/WSIntegracaoSafeTrace.h"
#include "contracts/partners/WS_CEP.h"
#include "contracts/partners/WS_MDE.h"
#include "contracts/partners/WS_PamCard.h"
#include "platform/soap/Registry.h"

namespace contracts {
namespace {
constexpr ContractUnit Units[] = {
    {"WS_CEP", &WS_CEP::Initialization},
    {"WSIntegracaoRavex", &WSIntegracaoRavex::Initialization},
    {"WSIntegracaoSafeTrace", &WSIntegracaoSafeTrace::Initialization},
    {"WS_PamCard", &WS_PamCard::Initialization},
    {"WSCargas", &WSCargas::Initialization},
    {"WSNFe", &WSNFe::Initialization},
    {"WSCTe", &WSCTe::Initialization},
    {"WSMDFe", &WSMDFe::Initialization},
    {"InvoiceCareServices1", &InvoiceCareServices1::Initialization},
    {"U_RoterizacaoVisilogWS", &U_RoterizacaoVisilogWS::Initialization},
    {"ApisulLog", &ApisulLog::Initialization},
    {"U_AverbacaoSeguroATM", &U_AverbacaoSeguroATM::Initialization},
    {"WS_MDE", &WS_MDE::Initialization},
};
} // namespace

std::span<const ContractUnit> EntrakUnits() {
    return Units;
}

void RegisterEntrakContracts(soap::Registries& registries) {
    for (const ContractUnit& unit : Units)
        unit.Initialization(registries);
}

void RegisterEntrakContracts() {
    RegisterEntrakContracts(soap::Registries::Global());
}

} // namespace contracts
