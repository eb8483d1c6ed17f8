#include "contracts/UnitRegistration.h"

namespace contracts {

namespace {

// The bracketed attribute text the registries take: [Namespace="...", ArrayItemName="..."].
std::string Attributes(std::string_view ns, std::string_view item) {
    std::string text;
    if (!ns.empty()) text += "Namespace=\"" + std::string(ns) + "\"";
    if (!item.empty()) text += (text.empty() ? "" : ", ") + std::string("ArrayItemName=\"") + std::string(item) + "\"";
    return text.empty() ? text : "[" + text + "]";
}

} // namespace

void RunRegistration(soap::Registries& registries, std::span<const std::string> namespaces,
                     std::span<const RegistrationStep> steps) {
    soap::InvokableClassRegistry& inv = registries.Invokable();
    soap::RemotableTypeRegistry& rem = registries.Types();
    using Kind = RegistrationStep::Kind;
    for (const RegistrationStep& s : steps) {
        const std::string_view ns = s.ns >= 0 ? std::string_view(namespaces[s.ns]) : std::string_view();
        switch (s.kind) {
        case Kind::Interface:
            inv.RegisterInterface(*s.intf, ns, s.text, "", "");
            break;
        case Kind::DefaultSOAPAction:
            inv.RegisterDefaultSOAPAction(*s.intf, std::string(ns) + std::string(s.text));
            break;
        case Kind::InvokeOptions:
            inv.RegisterInvokeOptions(*s.intf, soap::InvokeOption::ioDocument);
            break;
        case Kind::MethodInfo:
            inv.RegisterMethodInfo(*s.intf, s.name, "", "[ReturnName=\"" + std::string(s.text) + "\"]", s.flags);
            break;
        case Kind::ParamInfo:
            inv.RegisterParamInfo(*s.intf, s.name, s.text, "", Attributes(ns, s.item), s.flags);
            break;
        case Kind::HeaderClass:
            inv.RegisterHeaderClass(*s.intf, *s.type, s.name, ns, s.flags & 1, s.methods);
            break;
        case Kind::XSClass:
            rem.RegisterXSClass(*s.type, ns, s.name, s.text, false, soap::ObjectMultiRef::ocDefault);
            break;
        case Kind::XSInfo:
            rem.RegisterXSInfo(*s.type, ns, s.name, s.text);
            break;
        case Kind::ExternalPropName:
            rem.RegisterExternalPropName(*s.type, s.name, Attributes({}, s.item));
            break;
        }
    }
}

} // namespace contracts
