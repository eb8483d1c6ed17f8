// Registration of the plug-ins' contract units when a library loads. Each library's load step
// calls its own function once, before the host can call any export; the units then register in
// the order below. A unit already initialised in these registries registers nothing again.
#pragma once

#include <span>
#include <string_view>

namespace soap {
class Registries;
}

namespace contracts {

struct ContractUnit {
    std::string_view name;
    void (*Initialization)(soap::Registries&);
};

// fiskel: every contract unit.
void RegisterFiskelContracts();
void RegisterFiskelContracts(soap::Registries& registries);
std::span<const ContractUnit> FiskelUnits();

// entrak: every unit but the fuel-control document copies (U_WSIntegracaoCTF).
void RegisterEntrakContracts();
void RegisterEntrakContracts(soap::Registries& registries);
std::span<const ContractUnit> EntrakUnits();

} // namespace contracts
