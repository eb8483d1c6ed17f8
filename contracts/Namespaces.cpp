#include "contracts/Namespaces.h"

namespace contracts {

PartnerSettings& Settings() {
    static PartnerSettings settings;
    return settings;
}

std::string WcfServiceNamespace() {
    return "http://tempuri.org/";
}
std::string WcfArraysNamespace() {
    return "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
}
std::string WcfMessageNamespace() {
    return "http://schemas.microsoft.com/Message";
}
std::string DataContractNamespace(std::string_view clrNamespace) {
    return "http://schemas.datacontract.org/2004/07/" + std::string(clrNamespace);
}

} // namespace contracts
