// The transport platform's contract units, as the load order needs them: their initialisations
// alone, so that the plug-ins' unit lists do not compile the units' large generated headers.
#pragma once

namespace soap {
class Registries;
}

namespace contracts {
namespace WSCargas {
void Initialization(soap::Registries& registries);
}
namespace WSNFe {
void Initialization(soap::Registries& registries);
}
namespace WSCTe {
void Initialization(soap::Registries& registries);
}
namespace WSMDFe {
void Initialization(soap::Registries& registries);
}
} // namespace contracts
