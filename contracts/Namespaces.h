// Where the contracts' namespace URIs come from: the WCF namespaces by kind, and the partners'
// URIs, which depend on the deployment and are settings read when the contracts register.
#pragma once

#include <string>
#include <string_view>

namespace contracts {

struct PartnerSettings {
    // Meat-traceability upload: a host URI ending in a slash.
    std::string SafeTraceNamespace = "http://safetrace.invalid/";
    // Freight payment: a bare host URI with no path.
    std::string PamCardNamespace = "http://pamcard.invalid";
    // Trip monitoring: the host of "http://<host>/sivirafull/Service.asmx".
    std::string SiviraFullHost = "sivirafull.invalid";
    // Transport platform: the last segment, naming a partner firm, of the CLR namespace
    // Dominio.ObjetosDeValor.WebService.Rest.<segment> of its partner-specific order types.
    std::string RestPartnerSegment = "Parceiro";
};

// The settings the next registration reads; the load step may set them before registering.
PartnerSettings& Settings();

std::string WcfServiceNamespace();                                // WCF default service namespace
std::string WcfArraysNamespace();                                 // WCF serialization arrays
std::string WcfMessageNamespace();                                // WCF message namespace
std::string DataContractNamespace(std::string_view clrNamespace); // WCF data contract of a CLR namespace

} // namespace contracts
