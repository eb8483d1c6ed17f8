// The SOAP run time's two registries: invokable interfaces with their SOAP metadata, and
// remotable types with their namespaces and wire names. They record what each contract unit
// registers at load; the serializer and invoker that would look entries up are not built,
// since no service is ever called.
#pragma once

#include "platform/soap/Invokable.h"
#include "platform/soap/Remotable.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace soap {

enum class InvokeOption : std::uint8_t { ioDefault, ioDocument, ioLiteral, ioHasReturnParamNames, ioHasNamespace };
enum class HeaderMethodType : std::uint8_t { hmtAll, hmtRequest, hmtResponse };
enum class ObjectMultiRef : std::uint8_t { ocDefault, ocMultiRef, ocNoMultiRef };

enum class RegistryOperation : std::uint8_t {
    RegisterInterface,
    RegisterDefaultSOAPAction,
    RegisterInvokeOptions,
    RegisterMethodInfo,
    RegisterParamInfo,
    RegisterHeaderClass,
    RegisterXSClass,
    RegisterXSInfo,
    RegisterExternalPropName,
};
std::string_view OperationName(RegistryOperation op);

// One accepted registration, in the order the registries received them.
struct JournalEntry {
    RegistryOperation op;
    std::string subject; // interface or type name in code
    std::string detail;  // wire name, operation, "operation.parameter", member or header name
};
using Journal = std::vector<JournalEntry>;

struct ParamEntry {
    std::string name;
    std::string externalName;
    std::string attributes;
    unsigned flags = 0;
};

struct MethodEntry {
    std::string name;
    std::string externalName;
    std::string returnAttributes;
    unsigned resultFlags = 0;
    bool hasMethodInfo = false; // false while only parameters have been registered for it
    std::vector<ParamEntry> params;
    const ParamEntry* Param(std::string_view name) const;
};

struct HeaderEntry {
    const TypeInfo* headerClass;
    std::string name;
    std::string ns;
    bool required;
    HeaderMethodType methodType;
};

struct InterfaceEntry {
    const InterfaceInfo* intf;
    std::string name;
    std::string ns;
    std::string encoding;
    std::string documentation;
    std::string externalName;
    bool hasDefaultSOAPAction = false;
    std::string soapAction;
    std::set<InvokeOption> options;
    std::vector<MethodEntry> methods;
    std::vector<HeaderEntry> headers;
    const MethodEntry* Method(std::string_view name) const;
    bool IsDocument() const { return options.contains(InvokeOption::ioDocument); }
};

class InvokableClassRegistry {
public:
    explicit InvokableClassRegistry(Journal* journal = nullptr) : journal_(journal) {}
    InvokableClassRegistry(const InvokableClassRegistry&) = delete;
    InvokableClassRegistry& operator=(const InvokableClassRegistry&) = delete;

    // An interface already registered keeps its first registration.
    void RegisterInterface(const InterfaceInfo& intf, std::string_view ns, std::string_view wsdlEncoding,
                           std::string_view documentation = {}, std::string_view externalName = {});
    // The registrations below find the interface's entry and are dropped without notice when
    // the interface is not registered yet.
    void RegisterDefaultSOAPAction(const InterfaceInfo& intf, std::string_view action);
    void RegisterInvokeOptions(const InterfaceInfo& intf, InvokeOption option);
    void RegisterMethodInfo(const InterfaceInfo& intf, std::string_view method, std::string_view externalName,
                            std::string_view returnAttributes, unsigned flags = 0);
    void RegisterParamInfo(const InterfaceInfo& intf, std::string_view method, std::string_view param,
                           std::string_view externalName, std::string_view attributes, unsigned flags = 0);
    void RegisterHeaderClass(const InterfaceInfo& intf, const TypeInfo& headerClass, std::string_view name,
                             std::string_view ns, bool required, HeaderMethodType methodType);

    const std::vector<InterfaceEntry>& Interfaces() const { return entries_; }
    const InterfaceEntry* Find(const InterfaceInfo& intf) const;
    const InterfaceEntry* Find(std::string_view name) const;
    std::size_t dropped() const { return dropped_; }

private:
    InterfaceEntry* Entry(const InterfaceInfo& intf);
    void Log(RegistryOperation op, std::string_view subject, std::string detail);
    Journal* journal_;
    std::vector<InterfaceEntry> entries_;
    std::size_t dropped_ = 0;
};

struct ExternalPropName {
    std::string member;
    std::string text;
};

struct TypeEntry {
    const TypeInfo* type;
    std::string ns;
    std::string name;
    std::string externalName;
    bool isScalar = false;
    ObjectMultiRef multiRef = ObjectMultiRef::ocDefault;
    bool viaXSInfo = false; // registered with RegisterXSInfo (list, enumeration, named string)
    std::vector<ExternalPropName> propNames;
    // The name on the wire: the external name where one is given, otherwise the name.
    const std::string& WireName() const { return externalName.empty() ? name : externalName; }
};

class RemotableTypeRegistry {
public:
    explicit RemotableTypeRegistry(Journal* journal = nullptr) : journal_(journal) {}
    RemotableTypeRegistry(const RemotableTypeRegistry&) = delete;
    RemotableTypeRegistry& operator=(const RemotableTypeRegistry&) = delete;

    // A class already registered under that name is not registered again.
    void RegisterXSClass(const TypeInfo& cls, std::string_view ns, std::string_view name,
                         std::string_view externalName = {}, bool isScalar = false,
                         ObjectMultiRef multiRef = ObjectMultiRef::ocDefault);
    void RegisterXSInfo(const TypeInfo& type, std::string_view ns, std::string_view name,
                        std::string_view externalName = {});
    // Dropped without notice when the type is not registered yet.
    void RegisterExternalPropName(const TypeInfo& type, std::string_view member, std::string_view text);

    const std::vector<TypeEntry>& Types() const { return entries_; }
    const TypeEntry* Find(const TypeInfo& type) const; // its first registration
    std::vector<const TypeEntry*> FindWire(std::string_view ns, std::string_view wireName) const;
    std::size_t dropped() const { return dropped_; }

private:
    void Add(TypeEntry entry, RegistryOperation op);
    Journal* journal_;
    std::vector<TypeEntry> entries_;
    std::unordered_multimap<const TypeInfo*, std::size_t> byType_;
    std::size_t dropped_ = 0;
};

// The pair of registries of one load of a library, with the journal of what they accepted and
// the contract units whose initialisation has already run in it.
class Registries {
public:
    Registries() : invokable_(&journal_), types_(&journal_) {}
    Registries(const Registries&) = delete;
    Registries& operator=(const Registries&) = delete;

    InvokableClassRegistry& Invokable() { return invokable_; }
    RemotableTypeRegistry& Types() { return types_; }
    const InvokableClassRegistry& Invokable() const { return invokable_; }
    const RemotableTypeRegistry& Types() const { return types_; }
    const Journal& journal() const { return journal_; }

    // True the first time a unit enters its initialisation in this load, false after that.
    bool EnterUnit(std::string_view unit);
    const std::vector<std::string>& InitialisedUnits() const { return units_; }

    // The registries of the running library.
    static Registries& Global();

private:
    Journal journal_;
    InvokableClassRegistry invokable_;
    RemotableTypeRegistry types_;
    std::vector<std::string> units_;
};

InvokableClassRegistry& InvRegistry();
RemotableTypeRegistry& RemClassRegistry();

} // namespace soap
