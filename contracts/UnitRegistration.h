// A contract unit's registrations as data: one table per unit, run in order at its initialisation.
// Keeping them out of code keeps the generated units quick to compile.
#pragma once

#include "platform/soap/Registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace contracts {

struct RegistrationStep {
    enum class Kind : std::uint8_t {
        Interface,         // intf, ns, text: WSDL encoding
        DefaultSOAPAction, // intf, ns (or none) followed by text
        InvokeOptions,     // intf: "ioDocument"
        MethodInfo,        // intf, name: operation, text: return element, flags: result flags
        ParamInfo,         // intf, name: operation, text: parameter, ns: Namespace, item: ArrayItemName, flags
        HeaderClass,       // intf, type: header class, name: element name, ns, flags: 1 when required, methods
        XSClass,           // type, ns, name, text: external name
        XSInfo,            // type, ns, name, text: external name
        ExternalPropName,  // type, name: member, item: ArrayItemName
    };
    Kind kind;
    const soap::InterfaceInfo* intf = nullptr;
    const soap::TypeInfo* type = nullptr;
    std::string_view name = {};
    std::string_view text = {};
    std::string_view item = {};
    std::int8_t ns = -1; // index into the unit's namespace URIs; -1: none
    unsigned flags = 0;
    soap::HeaderMethodType methods = soap::HeaderMethodType::hmtAll;
};

// Runs a unit's steps against the registries; namespaces are the unit's URIs as read now.
void RunRegistration(soap::Registries& registries, std::span<const std::string> namespaces,
                     std::span<const RegistrationStep> steps);

} // namespace contracts
