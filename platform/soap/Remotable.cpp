/*
 * Gives access by name or position to the members of message objects. A type's description lists
 * its members, AllMembers flattens them with the inherited ones, and the position in that list is
 * the index passed to the object's GetSlot. The resulting MemberRef pairs description and slot,
 * and checks the slot before reading or writing through its untyped address.
 */
#include "platform/soap/Remotable.h"

#include <cstring>
#include <stdexcept>

namespace soap {

namespace {
// Constant-initialised, so they can be used while other static objects are still being built.
constexpr TypeInfo RemotableInfo{TypeKind::Builtin, "TRemotable", {}};
constexpr TypeInfo HeaderInfo{TypeKind::Builtin, "TSOAPHeader", {}};
constexpr TypeInfo DateTimeInfo{TypeKind::Builtin, "TXSDateTime", {}};
constexpr TypeInfo DecimalInfo{TypeKind::Builtin, "TXSDecimal", {}};
} // namespace

TRemotable::~TRemotable() = default;
const TypeInfo& TRemotable::GetTypeInfo() const {
    return RemotableInfo;
}
// Default for types without members: an empty slot.
Slot TRemotable::GetSlot(std::size_t) {
    return {};
}
const TypeInfo& TSOAPHeader::GetTypeInfo() const {
    return HeaderInfo;
}
const TypeInfo& TXSDateTime::GetTypeInfo() const {
    return DateTimeInfo;
}
const TypeInfo& TXSDecimal::GetTypeInfo() const {
    return DecimalInfo;
}

std::string_view WireTypeName(WireKind kind) {
    switch (kind) {
    case WireKind::String:
        return "string";
    case WireKind::Int:
        return "int";
    case WireKind::Long:
        return "long";
    case WireKind::Short:
        return "short";
    case WireKind::UnsignedByte:
        return "unsignedByte";
    case WireKind::Boolean:
        return "boolean";
    case WireKind::Double:
        return "double";
    case WireKind::Decimal:
        return "decimal";
    case WireKind::DateTime:
        return "dateTime";
    case WireKind::AnyType:
        return "anyType";
    // Kinds without a built-in name of their own, such as lists and enumerations, give an empty
    // view.
    default:
        return {};
    }
}

std::string_view WireTypeName(const MemberInfo& member) {
    // A member's own type description takes precedence over its kind.
    return member.type ? member.type->wire : WireTypeName(member.kind);
}

std::vector<const MemberInfo*> AllMembers(const TypeInfo& type) {
    std::vector<const MemberInfo*> members;
    // Base members come first, recursively: with 2 in the base, the type's own start at index 2.
    // GetSlot must number them the same way.
    if (type.base && (type.kind == TypeKind::Class || type.kind == TypeKind::Element || type.kind == TypeKind::Header))
        members = AllMembers(*type.base);
    for (const MemberInfo& m : type.members)
        members.push_back(&m);
    return members;
}

void MemberRef::Expect(WireKind kind) const {
    if (slot_.kind != kind)
        throw std::logic_error("member " + std::string(info_->name) + " is not of wire type " +
                               std::string(WireTypeName(kind)));
}

TRemotable* MemberRef::Object() const {
    if (!slot_.load) throw std::logic_error("member " + std::string(info_->name) + " holds no object");
    return slot_.load(slot_.address);
}

void MemberRef::SetObject(TRemotable* object) {
    if (!slot_.store) throw std::logic_error("member " + std::string(info_->name) + " holds no object");
    slot_.store(slot_.address, object);
    MarkSet();
}

std::int32_t MemberRef::Ordinal() const {
    Expect(WireKind::Enumeration);
    std::int32_t ordinal;
    // Copies four bytes, so the enumeration's storage must be 32 bits wide.
    std::memcpy(&ordinal, slot_.address, sizeof ordinal);
    return ordinal;
}

void MemberRef::SetOrdinal(std::int32_t ordinal) {
    Expect(WireKind::Enumeration);
    std::memcpy(slot_.address, &ordinal, sizeof ordinal);
    MarkSet();
}

std::size_t MemberRef::ListSize() const {
    Expect(WireKind::List);
    // A slot with a count function holds a list that is not an ObjectArrayBase; only without one
    // is the cast valid.
    if (slot_.count) return slot_.count(slot_.address);
    return static_cast<const ObjectArrayBase*>(slot_.address)->size();
}

const ObjectArrayBase* MemberRef::ObjectList() const {
    // Gives null instead of throwing for non-lists and for lists of other elements.
    if (slot_.kind != WireKind::List || slot_.count) return nullptr;
    return static_cast<const ObjectArrayBase*>(slot_.address);
}

std::vector<MemberRef> Members(TRemotable& object) {
    std::vector<MemberRef> refs;
    const auto infos = AllMembers(object.GetTypeInfo());
    refs.reserve(infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i)
        refs.emplace_back(*infos[i], object.GetSlot(i));
    return refs;
}

// The first match wins, so an inherited member hides a later one of the same name.
MemberRef Member(TRemotable& object, std::string_view name) {
    const auto infos = AllMembers(object.GetTypeInfo());
    for (std::size_t i = 0; i < infos.size(); ++i)
        if (infos[i]->name == name) return MemberRef(*infos[i], object.GetSlot(i));
    throw std::out_of_range(std::string(object.GetTypeInfo().name) + " has no member " + std::string(name));
}

std::vector<std::string> StoredMembers(TRemotable& object) {
    std::vector<std::string> names;
    for (const MemberRef& m : Members(object))
        if (m.IsStored()) names.emplace_back(m.name());
    return names;
}

void FreeList(ObjectArrayBase& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        TRemotable* element = list.item(i);
        if (!element) continue;
        // The slot is cleared before the delete, so the list does not point at a dying object
        // while its destructor runs. Each object may stand in the list only once.
        list.SetItem(i, nullptr);
        delete element;
    }
    list.clear();
}

} // namespace soap
