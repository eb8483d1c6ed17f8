#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

namespace {

constexpr soap::OperationInfo Ops[] = {{"Ping", {}, soap::WireKind::String, nullptr}};
const soap::InterfaceInfo Port{"IPort", "00000000-0000-0000-0000-000000000001", "Test", Ops};
const soap::InterfaceInfo OtherPort{"IOther", "00000000-0000-0000-0000-000000000002", "Test", {}};
const soap::TypeInfo Message{soap::TypeKind::Class, "Message_Type", "Test"};
const soap::TypeInfo MessageElement{soap::TypeKind::Element, "Message", "Test", &Message};
const soap::TypeInfo List{soap::TypeKind::List,    "ArrayOfMessage", "Test", nullptr, {},
                          soap::WireKind::Message, &Message};

std::vector<std::string> Ops_(const soap::Journal& journal) {
    std::vector<std::string> out;
    for (const auto& e : journal)
        out.push_back(std::string(soap::OperationName(e.op)) + " " + e.subject + " " + e.detail);
    return out;
}

TEST(InvokableClassRegistry, RecordsAnInterfaceWithItsActionOptionsMethodsAndHeaders) {
    soap::Registries r;
    auto& inv = r.Invokable();
    inv.RegisterInterface(Port, "urn:ns", "utf-8");
    inv.RegisterDefaultSOAPAction(Port, "urn:ns#%operationName%");
    inv.RegisterInvokeOptions(Port, soap::InvokeOption::ioDocument);
    inv.RegisterMethodInfo(Port, "Ping", "", "[ReturnName=\"PingResult\"]", 5);
    inv.RegisterParamInfo(Port, "Ping", "PingResult", "", "[Namespace=\"urn:x\"]", 4);
    inv.RegisterHeaderClass(Port, MessageElement, "Message", "urn:ns", false, soap::HeaderMethodType::hmtAll);

    const soap::InterfaceEntry* e = inv.Find("IPort");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ns, "urn:ns");
    EXPECT_EQ(e->encoding, "utf-8");
    EXPECT_TRUE(e->hasDefaultSOAPAction);
    EXPECT_EQ(e->soapAction, "urn:ns#%operationName%");
    EXPECT_TRUE(e->IsDocument());
    ASSERT_NE(e->Method("Ping"), nullptr);
    EXPECT_EQ(e->Method("Ping")->returnAttributes, "[ReturnName=\"PingResult\"]");
    EXPECT_EQ(e->Method("Ping")->resultFlags, 5u);
    ASSERT_NE(e->Method("Ping")->Param("PingResult"), nullptr);
    EXPECT_EQ(e->Method("Ping")->Param("PingResult")->flags, 4u);
    ASSERT_EQ(e->headers.size(), 1u);
    EXPECT_EQ(e->headers[0].headerClass, &MessageElement);
    EXPECT_EQ(e->headers[0].methodType, soap::HeaderMethodType::hmtAll);
    EXPECT_EQ(Ops_(r.journal()).size(), 6u);
}

TEST(InvokableClassRegistry, DropsInterfaceScopedRegistrationsBeforeTheInterfaceWithoutNotice) {
    soap::Registries r;
    auto& inv = r.Invokable();
    inv.RegisterDefaultSOAPAction(Port, "x");
    inv.RegisterInvokeOptions(Port, soap::InvokeOption::ioDocument);
    inv.RegisterMethodInfo(Port, "Ping", "", "", 1);
    inv.RegisterParamInfo(Port, "Ping", "a", "", "", 1);
    inv.RegisterHeaderClass(Port, MessageElement, "Message", "urn:ns", false, soap::HeaderMethodType::hmtAll);
    EXPECT_TRUE(inv.Interfaces().empty());
    EXPECT_EQ(inv.dropped(), 5u);
    EXPECT_TRUE(r.journal().empty());

    inv.RegisterInterface(Port, "urn:ns", "");
    const soap::InterfaceEntry* e = inv.Find(Port);
    EXPECT_FALSE(e->hasDefaultSOAPAction);
    EXPECT_TRUE(e->options.empty());
    EXPECT_TRUE(e->methods.empty());
}

TEST(InvokableClassRegistry, KeepsTheFirstRegistrationOfAnInterface) {
    soap::Registries r;
    r.Invokable().RegisterInterface(Port, "urn:first", "utf-8");
    r.Invokable().RegisterInterface(Port, "urn:second", "ISO-8859-1");
    r.Invokable().RegisterInterface(OtherPort, "urn:other", "");
    ASSERT_EQ(r.Invokable().Interfaces().size(), 2u);
    EXPECT_EQ(r.Invokable().Find(Port)->ns, "urn:first");
    EXPECT_EQ(r.Invokable().Find(Port)->encoding, "utf-8");
    EXPECT_EQ(r.journal().size(), 2u);
}

TEST(InvokableClassRegistry, ParameterInfoAddsTheOperationAndAddsFlags) {
    soap::Registries r;
    auto& inv = r.Invokable();
    inv.RegisterInterface(Port, "urn:ns", "");
    inv.RegisterParamInfo(Port, "Ping", "arg", "", "", 1);
    inv.RegisterParamInfo(Port, "Ping", "arg", "", "[Namespace=\"urn:y\"]", 4);
    const soap::MethodEntry* m = inv.Find(Port)->Method("Ping");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->hasMethodInfo);
    ASSERT_EQ(m->params.size(), 1u);
    EXPECT_EQ(m->params[0].flags, 5u);
    EXPECT_EQ(m->params[0].attributes, "[Namespace=\"urn:y\"]");
    inv.RegisterMethodInfo(Port, "Ping", "", "[ReturnName=\"r\"]", 9);
    EXPECT_EQ(inv.Find(Port)->methods.size(), 1u);
    EXPECT_TRUE(inv.Find(Port)->Method("Ping")->hasMethodInfo);
}

TEST(RemotableTypeRegistry, RecordsNamesAndTellsTheWireName) {
    soap::Registries r;
    auto& rem = r.Types();
    rem.RegisterXSInfo(List, "urn:t", "ArrayOfMessage");
    rem.RegisterXSClass(Message, "urn:t", "Message_Type", "Message");
    rem.RegisterExternalPropName(Message, "Items", "[ArrayItemName=\"Item\"]");
    rem.RegisterXSClass(MessageElement, "urn:t", "Message");

    ASSERT_EQ(rem.Types().size(), 3u);
    EXPECT_TRUE(rem.Types()[0].viaXSInfo);
    EXPECT_EQ(rem.Find(Message)->WireName(), "Message");
    EXPECT_EQ(rem.Find(Message)->name, "Message_Type");
    EXPECT_EQ(rem.Find(MessageElement)->WireName(), "Message");
    EXPECT_FALSE(rem.Find(Message)->isScalar);
    EXPECT_EQ(rem.Find(Message)->multiRef, soap::ObjectMultiRef::ocDefault);
    ASSERT_EQ(rem.Find(Message)->propNames.size(), 1u);
    EXPECT_EQ(rem.Find(Message)->propNames[0].text, "[ArrayItemName=\"Item\"]");
    EXPECT_EQ(rem.FindWire("urn:t", "Message").size(), 2u);
    EXPECT_TRUE(rem.FindWire("urn:other", "Message").empty());
    EXPECT_EQ(Ops_(r.journal()), (std::vector<std::string>{"RegisterXSInfo ArrayOfMessage ArrayOfMessage",
                                                           "RegisterXSClass Message_Type Message",
                                                           "RegisterExternalPropName Message_Type Items",
                                                           "RegisterXSClass Message Message"}));
}

TEST(RemotableTypeRegistry, SkipsAClassAlreadyRegisteredUnderThatNameAndDropsEarlyItemNames) {
    soap::Registries r;
    auto& rem = r.Types();
    rem.RegisterExternalPropName(Message, "Items", "[ArrayItemName=\"Item\"]");
    EXPECT_EQ(rem.dropped(), 1u);
    rem.RegisterXSClass(Message, "urn:t", "Message_Type", "Message");
    rem.RegisterXSClass(Message, "urn:t", "Message_Type", "Message");
    EXPECT_EQ(rem.Types().size(), 1u);
    EXPECT_TRUE(rem.Find(Message)->propNames.empty());
    rem.RegisterXSClass(Message, "urn:t", "Other");
    EXPECT_EQ(rem.Types().size(), 2u);
    // Item names go to the type's first registration.
    rem.RegisterExternalPropName(Message, "Items", "[ArrayItemName=\"Item\"]");
    EXPECT_EQ(rem.Types()[0].propNames.size(), 1u);
    EXPECT_TRUE(rem.Types()[1].propNames.empty());
}

TEST(Registries, ALoadRunsEachUnitsInitialisationOnce) {
    soap::Registries r;
    EXPECT_TRUE(r.EnterUnit("A"));
    EXPECT_TRUE(r.EnterUnit("B"));
    EXPECT_FALSE(r.EnterUnit("A"));
    EXPECT_EQ(r.InitialisedUnits(), (std::vector<std::string>{"A", "B"}));
    soap::Registries fresh;
    EXPECT_TRUE(fresh.EnterUnit("A"));
    EXPECT_EQ(&soap::InvRegistry(), &soap::Registries::Global().Invokable());
    EXPECT_EQ(&soap::RemClassRegistry(), &soap::Registries::Global().Types());
}

} // namespace
