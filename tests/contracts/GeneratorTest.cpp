#include "contracts/fixture/Fixture.h"
#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

namespace {

namespace fixture = contracts::Fixture;
const std::string Model = "http://schemas.datacontract.org/2004/07/Fixture.Model";

TEST(Generator, EnumerationsHoldOrdinalsAndWireTextsLetterForLetter) {
    EXPECT_EQ(static_cast<int>(fixture::Kind::todos), 3);
    const auto& values = fixture::typeinfo::Kind.values;
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[1], "Poupança");
    EXPECT_EQ(values[2], "A_Pagar");

    fixture::Answer answer;
    EXPECT_EQ(answer.Kind(), fixture::Kind::Nenhum);
    EXPECT_FALSE(answer.Kind_Specified());
    soap::Member(answer, "Kind").SetOrdinal(2);
    EXPECT_EQ(answer.Kind(), fixture::Kind::A_Pagar);
    EXPECT_TRUE(answer.Kind_Specified());
    answer.SetKinds({fixture::Kind::todos, fixture::Kind::Nenhum});
    answer.SetNames({"a"});
    answer.SetBytes({1, 2, 3});
    EXPECT_EQ(soap::Member(answer, "Kinds").ListSize(), 2u);
    EXPECT_EQ(soap::Member(answer, "Bytes").ListSize(), 3u);
    EXPECT_EQ(soap::StoredMembers(answer),
              (std::vector<std::string>{"Kind", "Kinds", "Names", "Amount", "Any", "Bytes"}));
    answer.SetWhen(new soap::TXSDateTime("2024-01-01T00:00:00"));
}

TEST(Generator, RegistersListsOfScalarsAndEnumerationsAndAppliesMetadataRules) {
    soap::Registries r;
    fixture::Initialization(r);
    const auto* port = r.Invokable().Find("IFixture");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->soapAction, "http://tempuri.org/IFixture/%operationName%");

    const auto* send = port->Method("Send");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->returnAttributes, "[ReturnName=\"SendResult\"]");
    EXPECT_EQ(send->resultFlags, 5u);
    struct Case {
        const char* param;
        std::string attributes;
        unsigned flags;
    };
    const Case cases[] = {
        {"note", "", 4},
        {"kind", "[Namespace=\"" + Model + "\"]", 0},
        {"kinds", "[Namespace=\"" + Model + "\", ArrayItemName=\"Kind\"]", 4},
        {"names", "[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\", ArrayItemName=\"string\"]",
         4},
        {"body", "[Namespace=\"http://schemas.microsoft.com/Message\"]", 0},
        {"answer", "[Namespace=\"" + Model + "\"]", 4},
        {"SendResult", "[Namespace=\"http://schemas.datacontract.org/2004/07/Fixture.WebService\"]", 4},
    };
    std::vector<std::string> order;
    for (const auto& p : send->params)
        order.push_back(p.name);
    EXPECT_EQ(order, (std::vector<std::string>{"note", "kind", "kinds", "names", "body", "answer", "SendResult"}));
    for (const Case& c : cases) {
        const auto* p = send->Param(c.param);
        ASSERT_NE(p, nullptr) << c.param;
        EXPECT_EQ(p->attributes, c.attributes) << c.param;
        EXPECT_EQ(p->flags, c.flags) << c.param;
    }
    const auto* plain = port->Method("Plain");
    EXPECT_EQ(plain->returnAttributes, "[ReturnName=\"Plain\"]");
    EXPECT_EQ(plain->resultFlags, 0u);
    ASSERT_EQ(plain->params.size(), 1u);
    EXPECT_EQ(plain->params[0].name, "flag");
    EXPECT_EQ(plain->params[0].flags, 8u);
    EXPECT_NE(port->Method("Nothing"), nullptr);

    std::vector<std::string> types;
    for (const auto& t : r.Types().Types())
        types.push_back(t.ns + " " + t.WireName());
    EXPECT_EQ(types,
              (std::vector<std::string>{Model + " ArrayOfKind",
                                        "http://schemas.microsoft.com/2003/10/Serialization/Arrays ArrayOfstring",
                                        "http://schemas.microsoft.com/Message StreamBody", Model + " Kind",
                                        Model + " Answer", Model + " Answer"}));
    const auto* answer = r.Types().Find(fixture::typeinfo::Answer_Type);
    ASSERT_EQ(answer->propNames.size(), 2u);
    EXPECT_EQ(answer->propNames[0].text, "[ArrayItemName=\"Kind\"]");
    EXPECT_EQ(answer->propNames[1].text, "[ArrayItemName=\"string\"]");
}

} // namespace
