/*
 * Keeps what contract units register at load: interfaces with their methods, parameters and
 * headers, and types with their wire names. Entries are identified by the address of their
 * InterfaceInfo or TypeInfo, so the same descriptor object must be passed each time. An interface
 * or type has to be registered before its details; a detail that comes too early only raises the
 * registry's dropped count. Accepted registrations are appended to the journal when one was given,
 * while refused duplicates leave no trace. Entries live in vectors, so pointers returned by the
 * lookups hold only until another entry is added.
 */
#include "platform/soap/Registry.h"

#include <algorithm>

namespace soap {

// The views point at string literals and never expire; a value outside the enumerators gives an
// empty view.
std::string_view OperationName(RegistryOperation op) {
    switch (op) {
    case RegistryOperation::RegisterInterface:
        return "RegisterInterface";
    case RegistryOperation::RegisterDefaultSOAPAction:
        return "RegisterDefaultSOAPAction";
    case RegistryOperation::RegisterInvokeOptions:
        return "RegisterInvokeOptions";
    case RegistryOperation::RegisterMethodInfo:
        return "RegisterMethodInfo";
    case RegistryOperation::RegisterParamInfo:
        return "RegisterParamInfo";
    case RegistryOperation::RegisterHeaderClass:
        return "RegisterHeaderClass";
    case RegistryOperation::RegisterXSClass:
        return "RegisterXSClass";
    case RegistryOperation::RegisterXSInfo:
        return "RegisterXSInfo";
    case RegistryOperation::RegisterExternalPropName:
        return "RegisterExternalPropName";
    }
    return {};
}

const ParamEntry* MethodEntry::Param(std::string_view name) const {
    for (const ParamEntry& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

const MethodEntry* InterfaceEntry::Method(std::string_view name) const {
    for (const MethodEntry& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

// Without a journal this does nothing. Callers log after changing the entry, so the journal holds
// only registrations that took effect.
void InvokableClassRegistry::Log(RegistryOperation op, std::string_view subject, std::string detail) {
    if (journal_) journal_->push_back({op, std::string(subject), std::move(detail)});
}

// Lookup for the registrations that need an existing interface. Unlike Find, a miss counts as a
// dropped registration, so it must not be used for mere queries.
InterfaceEntry* InvokableClassRegistry::Entry(const InterfaceInfo& intf) {
    for (InterfaceEntry& e : entries_)
        if (e.intf == &intf) return &e;
    ++dropped_;
    return nullptr;
}

const InterfaceEntry* InvokableClassRegistry::Find(const InterfaceInfo& intf) const {
    for (const InterfaceEntry& e : entries_)
        if (e.intf == &intf) return &e;
    return nullptr;
}

// Compares the name in code, not the external name; with equal names the earliest registration
// wins.
const InterfaceEntry* InvokableClassRegistry::Find(std::string_view name) const {
    for (const InterfaceEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

void InvokableClassRegistry::RegisterInterface(const InterfaceInfo& intf, std::string_view ns,
                                               std::string_view wsdlEncoding, std::string_view documentation,
                                               std::string_view externalName) {
    // The check is by descriptor address, so two descriptors with the same name both get an entry.
    if (Find(intf)) return;
    InterfaceEntry e;
    e.intf = &intf;
    e.name = intf.name;
    e.ns = ns;
    e.encoding = wsdlEncoding;
    e.documentation = documentation;
    e.externalName = externalName;
    entries_.push_back(std::move(e));
    Log(RegistryOperation::RegisterInterface, intf.name, std::string(ns));
}

void InvokableClassRegistry::RegisterDefaultSOAPAction(const InterfaceInfo& intf, std::string_view action) {
    InterfaceEntry* e = Entry(intf);
    if (!e) return;
    e->hasDefaultSOAPAction = true;
    e->soapAction = action;
    Log(RegistryOperation::RegisterDefaultSOAPAction, intf.name, std::string(action));
}

void InvokableClassRegistry::RegisterInvokeOptions(const InterfaceInfo& intf, InvokeOption option) {
    InterfaceEntry* e = Entry(intf);
    if (!e) return;
    // Options accumulate in a set: a later call adds to the earlier ones, and a repeated option
    // changes nothing but is still logged.
    e->options.insert(option);
    Log(RegistryOperation::RegisterInvokeOptions, intf.name, {});
}

// Finds the method's entry or appends an empty one, so method and parameter registrations may come
// in either order. The reference is good only until the next method is appended to this interface.
static MethodEntry& MethodOf(InterfaceEntry& e, std::string_view method) {
    auto it = std::find_if(e.methods.begin(), e.methods.end(), [&](const MethodEntry& m) { return m.name == method; });
    if (it != e.methods.end()) return *it;
    e.methods.push_back({});
    e.methods.back().name = method;
    return e.methods.back();
}

void InvokableClassRegistry::RegisterMethodInfo(const InterfaceInfo& intf, std::string_view method,
                                                std::string_view externalName, std::string_view returnAttributes,
                                                unsigned flags) {
    InterfaceEntry* e = Entry(intf);
    if (!e) return;
    MethodEntry& m = MethodOf(*e, method);
    // A second registration of the method overwrites these values, and parameters registered
    // earlier stay in place.
    m.externalName = externalName;
    m.returnAttributes = returnAttributes;
    m.resultFlags = flags;
    m.hasMethodInfo = true;
    Log(RegistryOperation::RegisterMethodInfo, intf.name, std::string(method));
}

void InvokableClassRegistry::RegisterParamInfo(const InterfaceInfo& intf, std::string_view method,
                                               std::string_view param, std::string_view externalName,
                                               std::string_view attributes, unsigned flags) {
    InterfaceEntry* e = Entry(intf);
    if (!e) return;
    MethodEntry& m = MethodOf(*e, method);
    auto it = std::find_if(m.params.begin(), m.params.end(), [&](const ParamEntry& p) { return p.name == param; });
    // The first registration of a parameter creates its entry; push_back may move the vector's
    // storage, so the iterator is taken again afterwards.
    if (it == m.params.end()) {
        m.params.push_back({});
        it = std::prev(m.params.end());
        it->name = param;
    }
    it->externalName = externalName;
    it->attributes = attributes;
    // Flags are merged, while the two texts above are replaced: registering with flags 1 and later
    // with 2 leaves 3 and the second call's texts.
    it->flags |= flags;
    Log(RegistryOperation::RegisterParamInfo, intf.name, std::string(method) + "." + std::string(param));
}

void InvokableClassRegistry::RegisterHeaderClass(const InterfaceInfo& intf, const TypeInfo& headerClass,
                                                 std::string_view name, std::string_view ns, bool required,
                                                 HeaderMethodType methodType) {
    InterfaceEntry* e = Entry(intf);
    if (!e) return;
    // Headers are appended with no duplicate check, so registering the same one twice lists it
    // twice.
    e->headers.push_back({&headerClass, std::string(name), std::string(ns), required, methodType});
    Log(RegistryOperation::RegisterHeaderClass, intf.name, std::string(name));
}

// Common end of both type registrations. One type may have several entries under different names;
// the same type with the same name is ignored, even if its namespace or external name differs.
void RemotableTypeRegistry::Add(TypeEntry entry, RegistryOperation op) {
    auto [first, last] = byType_.equal_range(entry.type);
    for (auto it = first; it != last; ++it)
        if (entries_[it->second].name == entry.name) return;
    // The index is taken before the entry is appended, so it is the position the entry is about to
    // get: with 3 entries stored, the new one is number 3. Indices are kept because pointers would
    // break when the vector grows.
    byType_.emplace(entry.type, entries_.size());
    // Must precede the move below, which empties the entry's strings.
    if (journal_) journal_->push_back({op, std::string(entry.type->name), entry.WireName()});
    entries_.push_back(std::move(entry));
}

void RemotableTypeRegistry::RegisterXSClass(const TypeInfo& cls, std::string_view ns, std::string_view name,
                                            std::string_view externalName, bool isScalar, ObjectMultiRef multiRef) {
    TypeEntry e;
    e.type = &cls;
    e.ns = ns;
    e.name = name;
    e.externalName = externalName;
    e.isScalar = isScalar;
    e.multiRef = multiRef;
    Add(std::move(e), RegistryOperation::RegisterXSClass);
}

void RemotableTypeRegistry::RegisterXSInfo(const TypeInfo& type, std::string_view ns, std::string_view name,
                                           std::string_view externalName) {
    TypeEntry e;
    e.type = &type;
    e.ns = ns;
    e.name = name;
    e.externalName = externalName;
    // Marks the entry's origin; isScalar and multiRef keep their defaults on this path.
    e.viaXSInfo = true;
    Add(std::move(e), RegistryOperation::RegisterXSInfo);
}

void RemotableTypeRegistry::RegisterExternalPropName(const TypeInfo& type, std::string_view member,
                                                     std::string_view text) {
    auto it = byType_.find(&type);
    if (it == byType_.end()) {
        ++dropped_;
        return;
    }
    // equal_range order is unspecified: the earliest registration of the type takes the name.
    std::size_t index = it->second;
    auto [first, last] = byType_.equal_range(&type);
    for (auto i = first; i != last; ++i)
        index = std::min(index, i->second);
    // Names are appended, so a member registered twice has two entries, in call order.
    entries_[index].propNames.push_back({std::string(member), std::string(text)});
    if (journal_)
        journal_->push_back({RegistryOperation::RegisterExternalPropName, std::string(type.name), std::string(member)});
}

// Takes the lowest index among the type's registrations, since the multimap gives them in no fixed
// order. With indices 5 and 2 the result is entry 2. Returns null for an unregistered type,
// without counting it as dropped.
const TypeEntry* RemotableTypeRegistry::Find(const TypeInfo& type) const {
    const TypeEntry* found = nullptr;
    auto [first, last] = byType_.equal_range(&type);
    for (auto it = first; it != last; ++it)
        if (!found || it->second < static_cast<std::size_t>(found - entries_.data())) found = &entries_[it->second];
    return found;
}

// Several types may share a namespace and wire name, so all matches are returned, in registration
// order; the result is empty when there is none.
std::vector<const TypeEntry*> RemotableTypeRegistry::FindWire(std::string_view ns, std::string_view wireName) const {
    std::vector<const TypeEntry*> found;
    for (const TypeEntry& e : entries_)
        if (e.ns == ns && e.WireName() == wireName) found.push_back(&e);
    return found;
}

bool Registries::EnterUnit(std::string_view unit) {
    // The unit is recorded before the caller runs its initialisation, so entering it again
    // meanwhile already gives false.
    if (std::find(units_.begin(), units_.end(), unit) != units_.end()) return false;
    units_.emplace_back(unit);
    return true;
}

Registries& Registries::Global() {
    // Built on the first call, so registrations made from static initialisers in other source
    // files find it ready whatever their order.
    static Registries registries;
    return registries;
}

// Shorthands for the two halves of the global pair; both write to its one journal, which therefore
// keeps the order across them.
InvokableClassRegistry& InvRegistry() {
    return Registries::Global().Invokable();
}
RemotableTypeRegistry& RemClassRegistry() {
    return Registries::Global().Types();
}

} // namespace soap
