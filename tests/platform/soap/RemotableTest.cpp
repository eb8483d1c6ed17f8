#include "platform/soap/Remotable.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

enum class Kind : std::int32_t { First, Second, Third };

int destroyed = 0;

// A message written the way the contract units are: fields with F, _Specified flags for the
// optional ones, and the destruction steps in its destructor.
class Node : public soap::TRemotable {
public:
    explicit Node(int tag = 0) : tag_(tag) {}
    ~Node() override {
        soap::FreeList(FChildren);
        soap::FreeObject(FChild);
        soap::FreeObject(FAmount);
        FDoc.reset();
        ++destroyed;
    }
    const soap::TypeInfo& GetTypeInfo() const override;
    soap::Slot GetSlot(std::size_t i) override {
        switch (i) {
        case 0:
            return soap::Slot(&FName, &FName_Specified);
        case 1:
            return soap::Slot(&FCount, nullptr);
        case 2:
            return soap::Slot(&FChild, &FChild_Specified);
        case 3:
            return soap::Slot(&FAmount, nullptr);
        case 4:
            return soap::Slot(&FChildren, &FChildren_Specified);
        case 5:
            return soap::Slot(&FDoc, nullptr);
        case 6:
            return soap::Slot::Enumeration(&FKind, &FKind_Specified);
        case 7:
            return soap::Slot(&FTags, nullptr);
        }
        return {};
    }
    int tag_;
    std::string FName;
    bool FName_Specified = false;
    std::int32_t FCount = 0;
    Node* FChild = nullptr;
    bool FChild_Specified = false;
    soap::TXSDecimal* FAmount = nullptr;
    soap::ObjectArray<Node> FChildren;
    bool FChildren_Specified = false;
    soap::IXMLDocument FDoc;
    Kind FKind = Kind::First;
    bool FKind_Specified = false;
    std::vector<std::string> FTags;
};

class Leaf : public Node {
public:
    const soap::TypeInfo& GetTypeInfo() const override;
    soap::Slot GetSlot(std::size_t i) override {
        if (i < 8) return Node::GetSlot(i);
        return i == 8 ? soap::Slot(&FExtra, &FExtra_Specified) : soap::Slot();
    }
    std::int16_t FExtra = 0;
    bool FExtra_Specified = false;
};

extern const soap::TypeInfo NodeInfo;
constexpr std::string_view KindValues[] = {"First", "Second", "Third"};
const soap::TypeInfo KindInfo{soap::TypeKind::Enumeration, "Kind",  "Test",    nullptr, {},
                              soap::WireKind::None,        nullptr, KindValues};
const soap::TypeInfo NodeList{soap::TypeKind::List,    "ArrayOfNode", "Test", nullptr, {},
                              soap::WireKind::Message, &NodeInfo};
const soap::MemberInfo NodeMembers[] = {
    {"Name", soap::WireKind::String, 1, nullptr},        {"Count", soap::WireKind::Int, 0, nullptr},
    {"Child", soap::WireKind::Message, 5, &NodeInfo},    {"Amount", soap::WireKind::Decimal, 4, nullptr},
    {"Children", soap::WireKind::List, 5, &NodeList},    {"Doc", soap::WireKind::XmlDocument, 128, nullptr},
    {"Kind", soap::WireKind::Enumeration, 1, &KindInfo}, {"Tags", soap::WireKind::List, 0, nullptr},
};
const soap::TypeInfo NodeInfo{soap::TypeKind::Class, "Node", "Test", nullptr, NodeMembers};
const soap::MemberInfo LeafMembers[] = {{"Extra", soap::WireKind::Short, 1, nullptr}};
const soap::TypeInfo LeafInfo{soap::TypeKind::Class, "Leaf", "Test", &NodeInfo, LeafMembers};
const soap::TypeInfo& Node::GetTypeInfo() const {
    return NodeInfo;
}
const soap::TypeInfo& Leaf::GetTypeInfo() const {
    return LeafInfo;
}

TEST(Reflection, ListsBaseMembersFirstAndReadsAndWritesThemByName) {
    Leaf leaf;
    std::vector<std::string> names;
    for (const auto& m : soap::Members(leaf))
        names.emplace_back(m.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Count", "Child", "Amount", "Children", "Doc", "Kind", "Tags",
                                               "Extra"}));

    soap::Member(leaf, "Name").Set<std::string>("abc");
    soap::Member(leaf, "Count").Set<std::int32_t>(7);
    soap::Member(leaf, "Extra").Set<std::int16_t>(3);
    soap::Member(leaf, "Kind").SetOrdinal(2);
    EXPECT_EQ(leaf.FName, "abc");
    EXPECT_EQ(leaf.FCount, 7);
    EXPECT_EQ(leaf.FExtra, 3);
    EXPECT_EQ(leaf.FKind, Kind::Third);
    EXPECT_EQ(soap::Member(leaf, "Kind").Ordinal(), 2);
    EXPECT_TRUE(leaf.FName_Specified && leaf.FExtra_Specified && leaf.FKind_Specified);
    EXPECT_EQ(soap::Member(leaf, "Name").Get<std::string>(), "abc");

    EXPECT_THROW(soap::Member(leaf, "Name").Get<std::int32_t>(), std::logic_error);
    EXPECT_THROW(soap::Member(leaf, "Count").Object(), std::logic_error);
    EXPECT_THROW(soap::Member(leaf, "Missing"), std::out_of_range);
}

TEST(Reflection, AnOptionalMemberIsWrittenOnlyOnceSetWhateverTheValue) {
    Node node;
    EXPECT_EQ(soap::StoredMembers(node), (std::vector<std::string>{"Count", "Amount", "Doc", "Tags"}));
    soap::Member(node, "Name").Set<std::string>("");
    soap::Member(node, "Child").SetObject(nullptr);
    soap::Member(node, "Kind").SetOrdinal(0);
    EXPECT_EQ(soap::StoredMembers(node),
              (std::vector<std::string>{"Name", "Count", "Child", "Amount", "Doc", "Kind", "Tags"}));
    EXPECT_TRUE(soap::Member(node, "Child").IsOptional());
    EXPECT_FALSE(soap::Member(node, "Count").IsOptional());
}

TEST(Reflection, ReachesObjectsAndListsThroughTheirSlots) {
    Node node;
    auto* child = new Node(1);
    soap::Member(node, "Child").SetObject(child);
    soap::Member(node, "Amount").SetObject(new soap::TXSDecimal("12.50"));
    node.FChildren = {new Node(2), nullptr};
    node.FTags = {"a", "b", "c"};
    EXPECT_EQ(soap::Member(node, "Child").Object(), child);
    EXPECT_EQ(static_cast<soap::TXSDecimal*>(soap::Member(node, "Amount").Object())->DecimalString(), "12.50");
    EXPECT_EQ(soap::Member(node, "Children").ListSize(), 2u);
    EXPECT_EQ(soap::Member(node, "Children").ObjectList()->item(1), nullptr);
    EXPECT_EQ(soap::Member(node, "Tags").ListSize(), 3u);
    EXPECT_EQ(soap::Member(node, "Tags").ObjectList(), nullptr);
    EXPECT_EQ(soap::AllMembers(LeafInfo).size(), 9u);
    EXPECT_EQ(soap::WireTypeName(soap::WireKind::UnsignedByte), "unsignedByte");
}

TEST(Destruction, FreesListElementsSkippingEmptySlotsThenHeldObjects) {
    destroyed = 0;
    auto doc = std::make_shared<soap::XMLDocument>("<schema/>");
    {
        Node root;
        auto* first = new Node(1);
        first->FChild = new Node(11);
        root.FChildren = {first, nullptr, new Leaf};
        root.FChild = new Node(2);
        root.FAmount = new soap::TXSDecimal("1");
        root.FDoc = doc;
        EXPECT_EQ(doc.use_count(), 2);
    }
    EXPECT_EQ(destroyed, 5); // first, its child, the leaf, the child, the root
    EXPECT_EQ(doc.use_count(), 1);
    EXPECT_EQ(doc->XML(), "<schema/>");
}

TEST(Destruction, FreeListEmptiesTheListAndFreeObjectClearsTheMember) {
    destroyed = 0;
    soap::ObjectArray<Node> list{new Node, nullptr, new Node};
    soap::FreeList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(destroyed, 2);
    Node* held = new Node;
    soap::FreeObject(held);
    EXPECT_EQ(held, nullptr);
    soap::FreeObject(held); // an empty member is skipped
    EXPECT_EQ(destroyed, 3);
}

TEST(Variant, HoldsEachKindOfValue) {
    EXPECT_TRUE(soap::Variant().IsEmpty());
    EXPECT_EQ(soap::Variant("x").AsText(), "x");
    EXPECT_EQ(soap::Variant(42).AsInteger(), 42);
    EXPECT_EQ(soap::Variant(2.5).AsFloat(), 2.5);
    EXPECT_TRUE(soap::Variant(true).AsBoolean());
    EXPECT_EQ(soap::Variant(true).type(), soap::Variant::Type::Boolean);
    EXPECT_NE(soap::Variant(1), soap::Variant("1"));
}

} // namespace
