// The SOAP run time's object model: remotable objects, their wrapper values and the type
// information a serializer walks. Kept light, since every contract unit includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace soap {

struct TypeInfo;
struct Slot;

// Base of every remotable object. Destruction is virtual so that a message can free what it
// holds without knowing the holder's static type.
class TRemotable {
public:
    TRemotable() = default;
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;
    virtual ~TRemotable();

    virtual const TypeInfo& GetTypeInfo() const;
    // Storage of member i (base members first); an out-of-range index gives an empty slot.
    virtual Slot GetSlot(std::size_t i);
};

// Base of SOAP header objects.
class TSOAPHeader : public TRemotable {
public:
    const TypeInfo& GetTypeInfo() const override;
};

// Date-time as its xsd:dateTime text; the message that holds one owns it.
class TXSDateTime : public TRemotable {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(std::string text) : text_(std::move(text)) {}
    const TypeInfo& GetTypeInfo() const override;
    const std::string& NativeToXS() const { return text_; }
    void XSToNative(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// Decimal number as its xsd:decimal text, so no digit is lost; owned like TXSDateTime.
class TXSDecimal : public TRemotable {
public:
    TXSDecimal() = default;
    explicit TXSDecimal(std::string text) : text_(std::move(text)) {}
    const TypeInfo& GetTypeInfo() const override;
    const std::string& DecimalString() const { return text_; }
    void SetDecimalString(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// An XML document; members hold it by counted reference, so it lives as long as its last holder.
class XMLDocument {
public:
    explicit XMLDocument(std::string xml = {}) : xml_(std::move(xml)) {}
    const std::string& XML() const { return xml_; }

private:
    std::string xml_;
};
using IXMLDocument = std::shared_ptr<XMLDocument>;

// anyType: an empty value, or a text, an integer, a floating-point number or a Boolean.
class Variant {
public:
    enum class Type : std::uint8_t { Empty, Text, Integer, Float, Boolean };
    Variant() = default;
    Variant(std::string text) : type_(Type::Text), text_(std::move(text)) {}
    Variant(const char* text) : Variant(std::string(text)) {}
    Variant(std::int64_t v) : type_(Type::Integer), int_(v) {}
    Variant(int v) : Variant(static_cast<std::int64_t>(v)) {}
    Variant(double v) : type_(Type::Float), float_(v) {}
    Variant(bool v) : type_(Type::Boolean), int_(v ? 1 : 0) {}
    Type type() const { return type_; }
    bool IsEmpty() const { return type_ == Type::Empty; }
    const std::string& AsText() const { return text_; }
    std::int64_t AsInteger() const { return int_; }
    double AsFloat() const { return float_; }
    bool AsBoolean() const { return int_ != 0; }
    bool operator==(const Variant&) const = default;

private:
    Type type_ = Type::Empty;
    std::string text_;
    std::int64_t int_ = 0;
    double float_ = 0;
};

// A list of message objects. The list itself never frees its elements: the message that holds
// it does, when that message is destroyed (see FreeList). A copy shares the same elements.
class ObjectArrayBase {
public:
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    TRemotable* item(std::size_t i) const { return items_[i]; }
    void SetItem(std::size_t i, TRemotable* p) { items_[i] = p; }
    void SetLength(std::size_t n) { items_.resize(n, nullptr); }
    void clear() { items_.clear(); }

protected:
    std::vector<TRemotable*> items_;
};

template <class T> class ObjectArray : public ObjectArrayBase {
public:
    ObjectArray() = default;
    ObjectArray(std::initializer_list<T*> items) { items_.assign(items.begin(), items.end()); }
    T* operator[](std::size_t i) const { return static_cast<T*>(items_[i]); }
    void push_back(T* p) { items_.push_back(p); }
    void Set(std::size_t i, T* p) { items_[i] = p; }
};

// Wire types of members, results and parameters.
enum class WireKind : std::uint8_t {
    None, // no value (an operation without a result)
    String,
    Int,
    Long,
    Short,
    UnsignedByte,
    Boolean,
    Double,
    Decimal,
    DateTime,
    AnyType,
    XmlDocument,
    Message,
    Enumeration,
    List,
};
std::string_view WireTypeName(WireKind kind); // "string", "int", ... for scalars

// Member flags as the registries and the serializer read them.
enum MemberFlag : unsigned {
    IS_OPTN = 1,  // optional: written only once set
    IS_UNBD = 2,  // unbounded: a list written as repeated elements with no wrapper
    IS_NLBL = 4,  // nillable
    IS_UNQL = 8,  // unqualified
    IS_REF = 128, // element reference
};

struct MemberInfo {
    std::string_view name;
    WireKind kind;
    unsigned flags;
    const TypeInfo* type; // nested message, enumeration or list type; null for scalars
};

enum class TypeKind : std::uint8_t {
    Class,       // a message type class
    Element,     // the element class of a message type
    Header,      // a SOAP header type
    List,        // a list type
    ElementList, // the element form of a list type
    Enumeration,
    NamedString, // text under a name of its own
    Builtin,     // the run time's own classes
};

struct TypeInfo {
    TypeKind kind;
    std::string_view name;                    // class or type name in code
    std::string_view unit;                    // contract unit that declares it; empty for the run time's own
    const TypeInfo* base = nullptr;           // the message type it extends, or for an element class its type class
    std::span<const MemberInfo> members = {}; // own members, in wire order
    WireKind itemKind = WireKind::None;       // lists: kind of the items
    const TypeInfo* item = nullptr;           // lists of messages or enumerations: the item type
    std::span<const std::string_view> values = {}; // enumerations: wire texts in ordinal order
    TRemotable* (*create)() = nullptr;             // classes: a fresh instance, owned by the caller
    std::string_view wire = {};                    // the wire (XML type) name it is registered under
};

// The wire type of a member: a scalar's XML Schema name, or the wire name of its message,
// enumeration or list type; empty for an element reference.
std::string_view WireTypeName(const MemberInfo& member);

// Every member of a type, base members first, in wire order.
std::vector<const MemberInfo*> AllMembers(const TypeInfo& type);

// Where one member of one object is stored, for code that walks a message by its type information.
struct Slot {
    WireKind kind = WireKind::None;
    void* address = nullptr;
    bool* specified = nullptr;                   // the member's _Specified flag; null when the member is not optional
    TRemotable* (*load)(const void*) = nullptr;  // object members
    void (*store)(void*, TRemotable*) = nullptr; // object members
    std::size_t (*count)(const void*) = nullptr; // lists held as vectors

    Slot() = default;
    Slot(std::string* p, bool* s) : kind(WireKind::String), address(p), specified(s) {}
    Slot(std::int32_t* p, bool* s) : kind(WireKind::Int), address(p), specified(s) {}
    Slot(std::int64_t* p, bool* s) : kind(WireKind::Long), address(p), specified(s) {}
    Slot(std::int16_t* p, bool* s) : kind(WireKind::Short), address(p), specified(s) {}
    Slot(std::uint8_t* p, bool* s) : kind(WireKind::UnsignedByte), address(p), specified(s) {}
    Slot(bool* p, bool* s) : kind(WireKind::Boolean), address(p), specified(s) {}
    Slot(double* p, bool* s) : kind(WireKind::Double), address(p), specified(s) {}
    Slot(Variant* p, bool* s) : kind(WireKind::AnyType), address(p), specified(s) {}
    Slot(IXMLDocument* p, bool* s) : kind(WireKind::XmlDocument), address(p), specified(s) {}
    Slot(ObjectArrayBase* p, bool* s) : kind(WireKind::List), address(p), specified(s) {}
    template <class T> Slot(std::vector<T>* p, bool* s) : kind(WireKind::List), address(p), specified(s) {
        count = [](const void* a) { return static_cast<const std::vector<T>*>(a)->size(); };
    }
    template <class T>
    requires std::is_base_of_v<TRemotable, T> Slot(T** p, bool* s) : address(p), specified(s) {
        kind = std::is_same_v<T, TXSDecimal>    ? WireKind::Decimal
               : std::is_same_v<T, TXSDateTime> ? WireKind::DateTime
                                                : WireKind::Message;
        load = [](const void* a) -> TRemotable* { return *static_cast<T* const*>(a); };
        store = [](void* a, TRemotable* v) { *static_cast<T**>(a) = static_cast<T*>(v); };
    }
    // Enumerations have int32_t as their underlying type, so the ordinal is read as four bytes.
    static Slot Enumeration(void* p, bool* s) {
        Slot slot;
        slot.kind = WireKind::Enumeration;
        slot.address = p;
        slot.specified = s;
        return slot;
    }
};

// One member of one object, reached by name or position through the type information.
class MemberRef {
public:
    MemberRef(const MemberInfo& info, Slot slot) : info_(&info), slot_(slot) {}
    const MemberInfo& info() const { return *info_; }
    std::string_view name() const { return info_->name; }
    bool IsOptional() const { return slot_.specified != nullptr; }
    // The member's stored-test: an optional member is written only once set, any other always.
    bool IsStored() const { return slot_.specified ? *slot_.specified : true; }

    template <class T> const T& Get() const; // scalars, Variant, IXMLDocument
    template <class T> void Set(T value);    // stores and marks set; never frees what it replaces
    TRemotable* Object() const;              // nested message, TXSDecimal, TXSDateTime
    void SetObject(TRemotable* object);      // the replaced object stays the caller's
    std::int32_t Ordinal() const;            // enumerations
    void SetOrdinal(std::int32_t ordinal);
    std::size_t ListSize() const;
    const ObjectArrayBase* ObjectList() const; // lists of message objects, else null

private:
    void Expect(WireKind kind) const;
    void MarkSet() const {
        if (slot_.specified) *slot_.specified = true;
    }
    const MemberInfo* info_;
    Slot slot_;
};

std::vector<MemberRef> Members(TRemotable& object);
MemberRef Member(TRemotable& object, std::string_view name); // throws std::out_of_range when absent
// Names of the members a serializer would write now, in wire order.
std::vector<std::string> StoredMembers(TRemotable& object);

template <class T> const T& MemberRef::Get() const {
    if constexpr (std::is_same_v<T, std::string>)
        Expect(WireKind::String);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        Expect(WireKind::Int);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        Expect(WireKind::Long);
    else if constexpr (std::is_same_v<T, std::int16_t>)
        Expect(WireKind::Short);
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        Expect(WireKind::UnsignedByte);
    else if constexpr (std::is_same_v<T, bool>)
        Expect(WireKind::Boolean);
    else if constexpr (std::is_same_v<T, double>)
        Expect(WireKind::Double);
    else if constexpr (std::is_same_v<T, Variant>)
        Expect(WireKind::AnyType);
    else if constexpr (std::is_same_v<T, IXMLDocument>)
        Expect(WireKind::XmlDocument);
    else
        static_assert(sizeof(T) == 0, "not a scalar member type");
    return *static_cast<const T*>(slot_.address);
}

template <class T> void MemberRef::Set(T value) {
    (void)Get<T>(); // checks the kind
    *static_cast<T*>(slot_.address) = std::move(value);
    MarkSet();
}

// Destruction steps of a message: each element is taken, its slot cleared and then freed; an
// empty slot is skipped; the list is left empty.
void FreeList(ObjectArrayBase& list);

// Takes the object, clears the member, then frees the object; an empty member is skipped.
template <class T> void FreeObject(T*& member) {
    T* object = member;
    member = nullptr;
    delete object;
}

} // namespace soap
