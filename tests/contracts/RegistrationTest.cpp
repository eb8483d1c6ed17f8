/*
 * Runs the contract units' Initialization functions against SOAP registries and compares what they
 * leave there with fixed tables of counts, journal texts, names, flags and namespaces. CountsOf
 * condenses a filled registry into one Counts value, UnitNamed picks a single unit out of
 * FiskelUnits, and Lines renders the journal as text so that order can be compared too. Nearly all
 * tests fill a local soap::Registries, which keeps their registrations apart; one test works on
 * the global registries, whose content outlives it. The partner settings are shared state as well:
 * expected namespaces are built from them, and the one test that replaces them puts them back
 * before it checks its results.
 */
#include "contracts/Registration.h"
#include "contracts/Namespaces.h"
#include "contracts/partners/WSIntegracaoRavex.h"
#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// One registry's tally as a plain value, so a whole unit is compared with a single EXPECT_EQ. The
// expected table fills it by position, and since all fields have the same type the compiler would
// not notice a moved field: the numbers would just land under other names. Keep this order, the
// table and the comment above the table in step.
struct Counts {
    std::size_t interfaces = 0, operations = 0, methodInfos = 0, paramInfos = 0, headers = 0;
    std::size_t types = 0, elements = 0, enumerations = 0, lists = 0, namedStrings = 0, itemNames = 0;
    // The defaulted comparison covers all the fields, so a field added later takes part without
    // further work. EXPECT_EQ needs this operator.
    bool operator==(const Counts&) const = default;
};

// gtest finds this operator by argument-dependent lookup and uses it when a comparison fails;
// without it the message would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{interfaces " << c.interfaces << ", operations " << c.operations << ", method infos " << c.methodInfos
              << ", param infos " << c.paramInfos << ", headers " << c.headers << ", types " << c.types << ", elements "
              << c.elements << ", enumerations " << c.enumerations << ", lists " << c.lists << ", named strings "
              << c.namedStrings << ", item names " << c.itemNames << "}";
}

// Walks the interfaces first and the types second, adding up what is stored in each. It reads the
// registries' contents and not the journal, so it shows what was kept, while Lines shows what was
// registered and in which order.
Counts CountsOf(const soap::Registries& r) {
    Counts c;
    for (const auto& i : r.Invokable().Interfaces()) {
        ++c.interfaces;
        // Operations come from the interface's own description, while method and parameter infos
        // come from the registered entries. The two differ by design: WS_CEP describes 9
        // operations and registers no method info, which gives {1, 9, 0, 0, ...}.
        c.operations += i.intf->operations.size();
        c.headers += i.headers.size();
        for (const auto& m : i.methods) {
            // The flag adds 0 or 1, so a method entry that holds nothing but parameter metadata
            // would not count as a method info.
            c.methodInfos += m.hasMethodInfo;
            // A registered result is stored among the parameters and counts here. ApisulLog
            // therefore reaches 11 + 12: eleven parameters and twelve results.
            c.paramInfos += m.params.size();
        }
    }
    for (const auto& t : r.Types().Types()) {
        // Sorts each type by the kind in its descriptor. There is no default branch, so a compiler
        // with switch warnings on can point here when a new kind appears; until it gets a case,
        // such a type would be missing from the tally.
        switch (t.type->kind) {
        case soap::TypeKind::Class:
        // A header's type counts as an ordinary message type. U_WSIntegracaoCTF reaches 3 types
        // this way: SoapLogin_Type, VO and ParametrosCopia, with the element class SoapLogin
        // counted apart.
        case soap::TypeKind::Header:
            ++c.types;
            break;
        case soap::TypeKind::Element:
            ++c.elements;
            break;
        case soap::TypeKind::List:
        // Both list kinds share one counter, which is how WSIntegracaoRavex comes to 16: 13 list
        // types and 3 of them again as element lists.
        case soap::TypeKind::ElementList:
            ++c.lists;
            break;
        case soap::TypeKind::Enumeration:
            ++c.enumerations;
            break;
        case soap::TypeKind::NamedString:
            ++c.namedStrings;
            break;
        // A built-in type changes no counter, so the tables below would not reveal one that had
        // been registered.
        case soap::TypeKind::Builtin:
            break;
        }
        // Added outside the switch, since item names hang on the type that holds the list and are
        // counted whatever kind that type has.
        c.itemNames += t.propNames.size();
    }
    return c;
}

// Linear search by unit name. An unknown name throws, so a misspelt key in one of the tables fails
// its test with that name as the message instead of running some other unit.
const contracts::ContractUnit& UnitNamed(std::string_view name) {
    for (const auto& u : contracts::FiskelUnits())
        if (u.name == name) return u;
    throw std::out_of_range(std::string(name));
}

// Renders the journal from entry "from" to the end, one "operation subject detail" text per entry.
// A RegisterXSClass entry with subject and detail requestTO becomes "XSClass requestTO requestTO".
// A "from" at or past the end gives an empty vector.
std::vector<std::string> Lines(const soap::Journal& journal, std::size_t from = 0) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < journal.size(); ++i) {
        const auto& e = journal[i];
        std::string op(soap::OperationName(e.op));
        // Cuts eight characters, the length of "Register", without checking that they spell it;
        // substr throws if the operation name is shorter than that. An empty detail still leaves
        // its separating space, which is why expected texts such as "InvokeOptions WSTransacional
        // " end in a blank.
        out.push_back(op.substr(std::string_view("Register").size()) + " " + e.subject + " " + e.detail);
    }
    return out;
}

// What each unit registers, as the services' descriptions count it.
TEST(ContractUnits, EachUnitRegistersWhatItsServiceDeclares) {
    // interfaces, operations, method infos, param infos, headers, types, elements, enums, lists, strings, items
    const std::map<std::string, Counts> expected = {
        {"WS_CEP", {1, 9, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
        // 30 message types, ReturnDataset with two definitions; 4 element classes; 13 list types, 3 of them
        // also as element lists
        {"WSIntegracaoRavex", {3, 27 + 11 + 11, 0, 0, 0, 31, 4, 0, 16, 0, 6}},
        {"WSIntegracaoSafeTrace", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Transport platform: every operation with its method and result, 86 parameters, message types
        // each with its element class, list types (StreamBody among them where the unit has it)
        {"WSCargas", {1, 101, 101, 101 + 86, 0, 234, 234, 91, 89, 0, 117}},
        {"WSNFe", {1, 34, 34, 34 + 48, 0, 87, 87, 50, 29 + 1, 0, 32}},
        {"WSCTe", {1, 42, 42, 42 + 68, 0, 119, 119, 62, 48 + 1, 0, 53}},
        {"WSMDFe", {1, 11, 11, 11 + 17, 0, 47, 47, 32, 16 + 1, 0, 21}},
        {"InvoiceCareServices1", {1, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0}},
        {"WS_MDE", {1, 9, 0, 0, 0, 1, 0, 0, 1, 0, 0}},
        {"U_RoterizacaoVisilogWS", {1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 11 message or list parameters and 12 results carry metadata; 29 list members
        {"ApisulLog", {1, 12, 12, 11 + 12, 0, 44, 44, 0, 19, 0, 29}},
        {"WS_PamCard", {1, 1, 1, 2, 0, 2, 0, 0, 1, 0, 1}},
        {"U_AverbacaoSeguroATM", {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"U_WSIntegracaoCTF", {1, 2, 0, 0, 1, 3, 1, 0, 0, 0, 0}},
    };
    // The loop below visits the table's names, so a unit missing from the table would go unnoticed
    // without this comparison. A name that no unit has makes UnitNamed throw. Together they tie
    // the table to the unit list as long as unit names are distinct.
    ASSERT_EQ(expected.size(), contracts::FiskelUnits().size());
    for (const auto& [name, counts] : expected) {
        // A fresh registry for each unit, so that the counts belong to this unit alone and not to
        // those run before it.
        soap::Registries r;
        UnitNamed(name).Initialization(r);
        EXPECT_EQ(CountsOf(r), counts) << name;
        // Both dropped counters are unsigned, so a sum of zero means that neither registry turned
        // a registration down. Without this check a dropped entry would show only as a count that
        // is one too low.
        EXPECT_EQ(r.Invokable().dropped() + r.Types().dropped(), 0u) << name;
        // Each descriptor names the unit it belongs to. Several units have types with the same
        // wire name, and this catches a unit that registers another unit's descriptor by mistake,
        // which the counts alone would let through.
        for (const auto& t : r.Types().Types())
            EXPECT_EQ(t.type->unit, name) << t.type->name;
    }
}

// Vectors are compared, so position matters as well as membership: moving a unit within the load
// order fails here even if the same units are registered.
TEST(ContractUnits, FiskelRegistersEveryUnitInLoadOrderAndOnlyOnce) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    EXPECT_EQ(r.InitialisedUnits(),
              (std::vector<std::string>{"WS_CEP", "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WSCargas", "WSNFe",
                                        "WSCTe", "WSMDFe", "InvoiceCareServices1", "WS_MDE", "U_RoterizacaoVisilogWS",
                                        "ApisulLog", "WS_PamCard", "U_AverbacaoSeguroATM", "U_WSIntegracaoCTF"}));
    // Interfaces are listed in the order of registration. Fourteen units give sixteen names
    // because WSIntegracaoRavex brings three ports, and these stand together after IKWLCep.
    std::vector<std::string> interfaces;
    for (const auto& i : r.Invokable().Interfaces())
        interfaces.push_back(i.name);
    EXPECT_EQ(interfaces,
              (std::vector<std::string>{"IKWLCep", "SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet",
                                        "SiviraFullWebServiceHttpPost", "LeitorCarnesWS", "ICargas", "INFe", "ICTe",
                                        "IMDFe", "InvoiceCareServicesSoap", "IKWL", "VisiLog_Rotas_PRO_WSSoap", "ISMP",
                                        "WSTransacional", "ATMWebSvrPortType", "WsCopiaSoap"}));
    // The journal's length serves as the measure for "nothing happened": a second call on the same
    // registries has to leave it unchanged. Registries filled elsewhere do not matter, so a new
    // object starts from zero again.
    const std::size_t registered = r.journal().size();
    contracts::RegisterFiskelContracts(r);
    EXPECT_EQ(r.journal().size(), registered);
}

// Entrak loads thirteen of the fourteen units in an order of its own: WS_PamCard comes before the
// transport units and WS_MDE closes the list. Neither order can be derived from the other, so both
// are spelled out.
TEST(ContractUnits, EntrakRegistersNoFuelControlContract) {
    soap::Registries r;
    contracts::RegisterEntrakContracts(r);
    EXPECT_EQ(r.InitialisedUnits(),
              (std::vector<std::string>{"WS_CEP", "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WS_PamCard",
                                        "WSCargas", "WSNFe", "WSCTe", "WSMDFe", "InvoiceCareServices1",
                                        "U_RoterizacaoVisilogWS", "ApisulLog", "U_AverbacaoSeguroATM", "WS_MDE"}));
    // The absence is checked from three sides: the interface cannot be found, no type names the
    // unit as its owner, and no interface has a header, since the one header in fiskel's table
    // belongs to this unit.
    EXPECT_EQ(r.Invokable().Find("WsCopiaSoap"), nullptr);
    for (const auto& t : r.Types().Types())
        EXPECT_NE(t.type->unit, "U_WSIntegracaoCTF") << t.type->name;
    for (const auto& i : r.Invokable().Interfaces())
        EXPECT_TRUE(i.headers.empty()) << i.name;

    // Each shared unit registers exactly what it registers in fiskel.
    soap::Registries fiskel;
    // Fiskel serves as the yardstick in a second registry, and only the differences are compared,
    // so these numbers stay valid when a shared unit grows equally on both sides.
    contracts::RegisterFiskelContracts(fiskel);
    Counts f = CountsOf(fiskel), e = CountsOf(r);
    // The counts are unsigned: if entrak had more entries than fiskel the subtraction would wrap
    // to a huge number and fail, not slip by as a negative.
    EXPECT_EQ(f.interfaces - e.interfaces, 1u);
    EXPECT_EQ(f.types - e.types, 3u);
    EXPECT_EQ(f.elements - e.elements, 1u);
    // The eight entries are the ones listed for U_WSIntegracaoCTF in the order test: interface,
    // default action, invoke options, header class and four classes.
    EXPECT_EQ(fiskel.journal().size() - r.journal().size(), 8u);

    const std::size_t registered = r.journal().size();
    contracts::RegisterEntrakContracts(r);
    EXPECT_EQ(r.journal().size(), registered);
}

// The call without an argument fills the process-wide registries, which InvRegistry reads as well.
// Other code in the same process may have filled them before, so the test compares two lengths and
// makes no claim about the first one or about an empty start.
TEST(ContractUnits, TheLibrarysOwnRegistriesAreFilledOnce) {
    contracts::RegisterFiskelContracts();
    const std::size_t registered = soap::Registries::Global().journal().size();
    EXPECT_NE(soap::InvRegistry().Find("ISMP"), nullptr);
    contracts::RegisterFiskelContracts();
    EXPECT_EQ(soap::Registries::Global().journal().size(), registered);
}

// Compares complete journals, so an extra entry fails as much as a missing or misplaced one. An
// interface's detail is its namespace and a parameter's is "operation.parameter". Units without an
// InvokeOptions line, such as WS_CEP and U_AverbacaoSeguroATM, are the ones whose interfaces are
// expected not to be document style further down.
TEST(RegistrationOrder, PartnerUnitsRegisterInterfaceMetadataHeaderThenTypes) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"WS_PamCard",
         {"Interface WSTransacional http://pamcard.invalid", "DefaultSOAPAction WSTransacional ",
          "InvokeOptions WSTransacional ", "MethodInfo WSTransacional execute", "ParamInfo WSTransacional execute.arg0",
          "ParamInfo WSTransacional execute.return", "XSInfo responseTO responseTO", "XSClass requestTO requestTO",
          "ExternalPropName requestTO fields", "XSClass fieldTO fieldTO"}},
        {"U_WSIntegracaoCTF",
         {"Interface WsCopiaSoap http://tempuri.org/",
          "DefaultSOAPAction WsCopiaSoap http://tempuri.org/%operationName%", "InvokeOptions WsCopiaSoap ",
          "HeaderClass WsCopiaSoap SoapLogin", "XSClass SoapLogin_Type SoapLogin", "XSClass SoapLogin SoapLogin",
          "XSClass VO VO", "XSClass ParametrosCopia ParametrosCopia"}},
        {"InvoiceCareServices1",
         {"Interface InvoiceCareServicesSoap http://tempuri.org/",
          "DefaultSOAPAction InvoiceCareServicesSoap http://tempuri.org/%operationName%",
          "InvokeOptions InvoiceCareServicesSoap ", "XSInfo ObterDadosNFeResult ObterDadosNFeResult",
          "XSInfo ObterListagemNFeResult ObterListagemNFeResult"}},
        {"U_AverbacaoSeguroATM",
         {"Interface ATMWebSvrPortType urn:ATMWebSvr",
          "DefaultSOAPAction ATMWebSvrPortType urn:ATMWebSvr#%operationName%"}},
        {"WS_CEP",
         {"Interface IKWLCep urn:U_KWL-IKWLCep", "DefaultSOAPAction IKWLCep urn:U_KWL-IKWLCep#%operationName%",
          "XSClass CepStruct CepStruct", "XSInfo CepStructArray CepStructArray"}},
    };
    for (const auto& [name, lines] : expected) {
        soap::Registries r;
        UnitNamed(name).Initialization(r);
        EXPECT_EQ(Lines(r.journal()), lines) << name;
    }
}

// The first seven entries are the ports: three for the SOAP port and two each for HttpGet and
// HttpPost, which have an empty default action and no invoke options. The types are then compared
// separately in a folded form.
TEST(RegistrationOrder, TripMonitoringRegistersItsPortsThenItsTypesInTheServicesOrder) {
    soap::Registries r;
    UnitNamed("WSIntegracaoRavex").Initialization(r);
    const std::vector<std::string> ports = Lines(r.journal());
    // Must abort the test when it fails, because the range begin() to begin() + 7 below would
    // otherwise run past the end of a shorter journal.
    ASSERT_GE(ports.size(), 7u);
    // Built from the current settings and not written out, so that the test follows the configured
    // host. It is also the namespace expected for each type of the unit at the end.
    const std::string ns = "http://" + contracts::Settings().SiviraFullHost + "/sivirafull/Service.asmx";
    EXPECT_EQ(std::vector<std::string>(ports.begin(), ports.begin() + 7),
              (std::vector<std::string>{
                  "Interface SiviraFullWebServiceSoap " + ns,
                  "DefaultSOAPAction SiviraFullWebServiceSoap " + ns + "/%operationName%",
                  "InvokeOptions SiviraFullWebServiceSoap ", "Interface SiviraFullWebServiceHttpGet " + ns,
                  "DefaultSOAPAction SiviraFullWebServiceHttpGet ", "Interface SiviraFullWebServiceHttpPost " + ns,
                  "DefaultSOAPAction SiviraFullWebServiceHttpPost "}));
    std::vector<std::string> types;
    // Folds item names into the type they belong to: RegisterXSClass for programacao adds
    // "programacao", and the RegisterExternalPropName after it turns that into "programacao
    // +destinatarios". This needs the item name to follow its type directly, since it is appended
    // to whichever type came last, and back() needs at least one type before it. Port entries
    // match neither branch and are passed over.
    for (const auto& e : r.journal()) {
        if (e.op == soap::RegistryOperation::RegisterExternalPropName)
            types.back() += " +" + e.detail;
        else if (e.op == soap::RegistryOperation::RegisterXSClass || e.op == soap::RegistryOperation::RegisterXSInfo)
            types.push_back(e.subject);
    }
    // The 51 names agree with the unit's row in the count table, 31 types, 4 elements and 16
    // lists, and the six "+" marks are its six item names. Local names are shown, so the second
    // definition appears as ReturnDataset2 although its wire name is ReturnDataset.
    EXPECT_EQ(types, (std::vector<std::string>{"sgrRetornaReservasClienteResult_Type",
                                               "ReturnDataset",
                                               "ReturnDataset2",
                                               "ArrayOfEntrega",
                                               "ArrayOfTable1",
                                               "sgrRetornaReservasCliente +Table",
                                               "sgrRetornaReservasClienteResult",
                                               "ArrayOfDestinatarioProgramacao",
                                               "sgrAdicionarProgramacaoResult",
                                               "Retorno_Type",
                                               "Retorno",
                                               "Table1",
                                               "sgrCancelaProgramacaoResult_Type",
                                               "sgrCancelaProgramacaoResult",
                                               "sgrEditarProgramacaoResult",
                                               "programacao +destinatarios",
                                               "DestinatarioProgramacao",
                                               "Viagem",
                                               "ArrayOfAnomalia_Type",
                                               "ArrayOfAnomalia",
                                               "ArrayOfItemAnomalia",
                                               "Anomalia +ItensDevolvidos",
                                               "CoordenadaRoteiro",
                                               "Indicadores",
                                               "ArrayOfCoordenadaRoteiro",
                                               "RoteiroViagem +Coordenadas",
                                               "ArrayOfEntregaPlanejada",
                                               "ViagemPlanejada +Entregas",
                                               "EntregaPlanejada",
                                               "StatusVeiculo_Type",
                                               "StatusVeiculo",
                                               "ItemAnomalia",
                                               "ArrayOfNotaEntregue_Type",
                                               "ArrayOfNotaEntregue",
                                               "NotaEntregue",
                                               "ArrayOfIndicadores",
                                               "Pessoa",
                                               "Motorista",
                                               "Item",
                                               "ArrayOfNotaFiscal",
                                               "Entrega",
                                               "ArrayOfItem",
                                               "NotaFiscal",
                                               "ArrayOfItemDevolucao",
                                               "RetornoDevolucao +ItensDevolvidos",
                                               "ItemDevolucao",
                                               "ArrayOfRetornoDevolucao_Type",
                                               "ArrayOfRetornoDevolucao",
                                               "Cliente",
                                               "Transportadora",
                                               "Produto"}));
    for (const auto& t : r.Types().Types())
        EXPECT_EQ(t.ns, ns) << t.name;
}

// Two rules of order are checked by position in the type registry: a block of list types leads,
// and an element class comes after the type it derives from.
TEST(RegistrationOrder, RiskManagementRegistersListTypesFirstAndEachElementAfterItsType) {
    soap::Registries r;
    UnitNamed("ApisulLog").Initialization(r);
    const auto& types = r.Types().Types();
    // Pins only the first 14 places; the unit has 19 lists by its row in the count table. The
    // index is not checked against the size, so the unit must keep at least 14 types.
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_TRUE(types[i].viaXSInfo) << i;
    // Keyed by descriptor address and not by name, since a type and its element class can share a
    // wire name but are two descriptors.
    std::map<const soap::TypeInfo*, std::size_t> position;
    for (std::size_t i = 0; i < types.size(); ++i)
        position[types[i].type] = i;
    for (const auto& t : types) {
        if (t.type->kind != soap::TypeKind::Element) continue;
        // Has to come before the comparison: operator[] would insert a missing base with position
        // 0, which is lower than nearly all positions, and the check below would pass for a base
        // that had not been registered.
        ASSERT_TRUE(position.contains(t.type->base)) << t.name;
        EXPECT_LT(position[t.type->base], position[t.type]) << t.name;
    }
    // every operation: method information, its message or list parameter, then its result
    const auto* smp = r.Invokable().Find("ISMP");
    ASSERT_EQ(smp->methods.size(), 12u);
    // Methods are stored in the order of the interface's operations, so one index serves both. The
    // result is the last parameter entry, and a parameter without metadata such as "token" has no
    // entry at all, so looking it up gives null.
    for (std::size_t i = 0; i < 12; ++i) {
        const auto& op = smp->intf->operations[i];
        EXPECT_EQ(smp->methods[i].name, op.name);
        EXPECT_EQ(smp->methods[i].params.back().name, std::string(op.name) + "Result");
        EXPECT_EQ(smp->methods[i].Param("token"), nullptr);
    }
}

TEST(RegistrationNames, ReturnNamesAndParameterMetadata) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    const std::string modelo = "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo";
    // One expectation per row. With a parameter name the row describes that parameter's entry;
    // with null it describes the method's return attributes and result flags.
    struct Case {
        const char* intf;
        const char* op;
        const char* param; // null: the method information
        std::string attributes;
        unsigned flags;
    };
    // The same operation appears in several rows because method, parameter and result carry
    // separate metadata. For InsereSMP the method holds the return name with flags 5, while "smp"
    // and "InsereSMPResult" each hold a namespace with flags 4, and the two namespaces differ.
    const Case cases[] = {
        {"ISMP", "InsereSMP", nullptr, "[ReturnName=\"InsereSMPResult\"]", 5},
        {"ISMP", "InsereSMP", "smp", "[Namespace=\"" + modelo + "\"]", 4},
        {"ISMP", "InsereSMP", "InsereSMPResult",
         "[Namespace=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno\"]", 4},
        {"ISMP", "InserePontoSMP", "listPontoSMP",
         "[Namespace=\"" + modelo + "\", ArrayItemName=\"SMPPontoModeloIntegracao\"]", 4},
        {"ISMP", "InserePreSMP", "preSMP",
         "[Namespace=\"http://schemas.datacontract.org/2004/07/ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP\"]", 4},
        {"ISMP", "InserePreSMP", "InserePreSMPResult",
         "[Namespace=\"http://schemas.datacontract.org/2004/07/ApisulLog.Negocio.Integracao.Modelo.Retorno\"]", 4},
        {"WSTransacional", "execute", nullptr, "[ReturnName=\"return\"]", 9},
        {"WSTransacional", "execute", "arg0", "", 8},
        {"WSTransacional", "execute", "return", "[ArrayItemName=\"fields\"]", 8},
    };
    for (const Case& c : cases) {
        const auto* m = r.Invokable().Find(c.intf)->Method(c.op);
        ASSERT_NE(m, nullptr) << c.op;
        EXPECT_EQ(m->externalName, "");
        // A method row ends here; going on would pass a null name to Param.
        if (!c.param) {
            EXPECT_EQ(m->returnAttributes, c.attributes) << c.op;
            EXPECT_EQ(m->resultFlags, c.flags) << c.op;
            continue;
        }
        const auto* p = m->Param(c.param);
        ASSERT_NE(p, nullptr) << c.op << "." << c.param;
        EXPECT_EQ(p->attributes, c.attributes) << c.op << "." << c.param;
        EXPECT_EQ(p->flags, c.flags) << c.op << "." << c.param;
        EXPECT_EQ(p->externalName, "");
    }
    // InserePontoSMP has an entry for its list parameter but none for idSMP, so metadata is looked
    // up for each parameter and null is a normal answer.
    EXPECT_EQ(r.Invokable().Find("ISMP")->Method("InserePontoSMP")->Param("idSMP"), nullptr);
    for (const char* rpc : {"IKWLCep", "IKWL", "ATMWebSvrPortType", "SiviraFullWebServiceHttpGet"})
        EXPECT_FALSE(r.Invokable().Find(rpc)->IsDocument()) << rpc;
    // These interfaces describe operations yet have no method entries; IKWLCep alone has nine. An
    // empty list here means "no metadata", not "no operations".
    for (const char* none : {"IKWLCep", "SiviraFullWebServiceSoap", "LeitorCarnesWS", "WsCopiaSoap"})
        EXPECT_TRUE(r.Invokable().Find(none)->methods.empty()) << none;
}

TEST(RegistrationNames, MemberFlagsAsTheRegisteredTypesCarryThem) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    // Searches the types in registration order by local name and returns the flags of the first
    // match that has the member; a type of that name without the member does not end the search.
    // AllMembers also yields inherited members, which is how the element class
    // VeiculoModeloIntegracao answers for IdCor.
    auto flagsOf = [&](std::string_view type, std::string_view member) -> unsigned {
        for (const auto& t : r.Types().Types())
            if (t.type->name == type)
                for (const auto* m : soap::AllMembers(*t.type))
                    if (m->name == member) return m->flags;
        ADD_FAILURE() << type << "." << member << " not registered";
        // ADD_FAILURE does not leave the function, so a value is still needed. 999 matches none of
        // the expected flags, so the caller's comparison fails too and prints the pair it was
        // looking for.
        return 999;
    };
    struct Case {
        const char* type;
        const char* member;
        unsigned flags;
    };
    // The pairs are chosen so that neither half decides the flags alone: Autonomo has 1 in
    // VeiculoModeloIntegracao_Type and 5 in PreSMPVeiculoModeloIntegracao_Type, and within Viagem
    // IdCliente has 4 while PossuiOrdemEspecial has 0.
    for (const Case& c :
         {Case{"CepStruct", "cep", 0}, Case{"NFeStruct", "nnf", 0}, Case{"Anomalia", "SenhaControle", 1},
          Case{"SoapLogin", "senha", 1}, Case{"Entrega", "Latitude", 4}, Case{"Viagem", "IdCliente", 4},
          Case{"SMPModeloIntegracao_Type", "CNPJEmbarcador", 5}, Case{"VeiculoModeloIntegracao_Type", "Autonomo", 1},
          Case{"PreSMPVeiculoModeloIntegracao_Type", "Autonomo", 5},
          Case{"VeiculoModeloIntegracao", "IdCor", 5}, // element class: its type's members
          Case{"PreSMPVeiculoModeloIntegracao_Type", "IdCor", 5}, Case{"fieldTO", "key", 9},
          Case{"requestTO", "fields", 15}, Case{"ReturnDataset", "schema", 128}, Case{"ReturnDataset2", "schema", 128},
          Case{"ParametrosCopia", "Ponteiro", 0}, Case{"Viagem", "PossuiOrdemEspecial", 0},
          Case{"CoordenadaRoteiro", "Orderm", 0}, Case{"ItemDevolucao", "CubagemDevolida", 4}})
        EXPECT_EQ(flagsOf(c.type, c.member), c.flags) << c.type << "." << c.member;
}

TEST(RegistrationNames, TheHeaderIsRegisteredAsHeaderAndAsType) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    const auto* copia = r.Invokable().Find("WsCopiaSoap");
    // Aborts on any other size, since the next line takes the first header without looking.
    ASSERT_EQ(copia->headers.size(), 1u);
    const soap::HeaderEntry& h = copia->headers[0];
    EXPECT_EQ(h.name, "SoapLogin");
    EXPECT_EQ(h.ns, "http://tempuri.org/");
    EXPECT_FALSE(h.required);
    EXPECT_EQ(h.methodType, soap::HeaderMethodType::hmtAll);
    // Looking up one wire name gives two entries in registration order. The first is
    // SoapLogin_Type, found through its external name, and the second is the element class
    // SoapLogin, found through its own name.
    const auto wire = r.Types().FindWire("http://tempuri.org/", "SoapLogin");
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0]->externalName, "SoapLogin");
    EXPECT_EQ(wire[0]->type->kind, soap::TypeKind::Header);
    EXPECT_EQ(wire[1]->name, "SoapLogin");
    // Compares addresses: the class registered as the header must be the very descriptor of the
    // element class, not merely one with the same name.
    EXPECT_EQ(wire[1]->type, h.headerClass);
}

TEST(RegistrationNames, EightTripMonitoringWireNamesAreRegisteredTwice) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    const std::string ns = "http://" + contracts::Settings().SiviraFullHost + "/sivirafull/Service.asmx";
    struct Case {
        const char* wire;
        soap::TypeKind first, second;
    };
    using K = soap::TypeKind;
    for (const Case& c :
         {Case{"Retorno", K::Class, K::Element}, Case{"StatusVeiculo", K::Class, K::Element},
          Case{"sgrCancelaProgramacaoResult", K::Class, K::Element},
          Case{"sgrRetornaReservasClienteResult", K::Class, K::Element}, Case{"ReturnDataset", K::Class, K::Class},
          Case{"ArrayOfAnomalia", K::List, K::ElementList}, Case{"ArrayOfNotaEntregue", K::List, K::ElementList},
          Case{"ArrayOfRetornoDevolucao", K::List, K::ElementList}}) {
        // The result keeps registration order, so first and second can be checked by position.
        // Seven of the eight pairs are a type and its element counterpart; ReturnDataset is the
        // exception, being two separate classes.
        const auto found = r.Types().FindWire(ns, c.wire);
        ASSERT_EQ(found.size(), 2u) << c.wire;
        EXPECT_NE(found[0]->type, found[1]->type) << c.wire;
        EXPECT_EQ(found[0]->type->kind, c.first) << c.wire;
        EXPECT_EQ(found[1]->type->kind, c.second) << c.wire;
    }
    // Counts from the other direction, so that a ninth doubled name cannot hide. Testing for
    // exactly 2 counts a name once, however often it comes back later. Other units are filtered
    // out because their types may use the same wire names.
    std::size_t twice = 0;
    std::map<std::string, int> seen;
    for (const auto& t : r.Types().Types())
        if (t.type->unit == "WSIntegracaoRavex" && ++seen[t.WireName()] == 2) ++twice;
    EXPECT_EQ(twice, 8u);
    // A list type of the same unit that has no element list beside it. If it were not registered,
    // operator[] would give 0 and the comparison would fail.
    EXPECT_EQ(seen["ArrayOfIndicadores"], 1);
}

TEST(RegistrationNames, NamespacesByKindAndPartnerSettings) {
    soap::Registries r;
    contracts::RegisterFiskelContracts(r);
    // The two KWL services differ in their type namespaces, so CepStruct and NFeStruct are each
    // looked up under their own.
    EXPECT_EQ(r.Types().FindWire("urn:ActionWebService", "CepStruct").size(), 1u);
    EXPECT_EQ(r.Types().FindWire("urn:ActionWebService", "CepStructArray").size(), 1u);
    EXPECT_EQ(r.Types().FindWire("urn:U_KWL", "NFeStruct").size(), 1u);
    EXPECT_EQ(r.Types().FindWire("urn:U_KWL", "NFeStructArray").size(), 1u);
    EXPECT_EQ(r.Invokable().Find("IKWL")->ns, "urn:U_KWL-IKWL");
    EXPECT_EQ(r.Invokable().Find("ISMP")->soapAction, "http://tempuri.org/ISMP/%operationName%");
    EXPECT_EQ(r.Invokable().Find("LeitorCarnesWS")->encoding, "UTF-8");
    EXPECT_EQ(r.Invokable().Find("ATMWebSvrPortType")->encoding, "ISO-8859-1");
    EXPECT_EQ(r.Invokable().Find("WSTransacional")->encoding, "");
    // Two entries are expected under one wire name, the type and its element class.
    EXPECT_EQ(r.Types()
                  .FindWire("http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno", "RetornoMensagem")
                  .size(),
              2u);

    // Settings() hands out the shared object itself, so a copy is taken first. The copy must go
    // back before the test ends, or later tests in the same process would build their expected
    // namespaces from the example hosts.
    const contracts::PartnerSettings saved = contracts::Settings();
    contracts::Settings() = {"http://trace.example/", "http://pay.example", "trips.example"};
    soap::Registries configured;
    contracts::RegisterFiskelContracts(configured);
    // Restored before the checks on purpose. The registry has to carry the example names on its
    // own from here, which proves that namespaces are fixed during registration and not looked up
    // again when they are read.
    contracts::Settings() = saved;
    EXPECT_EQ(configured.Invokable().Find("LeitorCarnesWS")->ns, "http://trace.example/");
    EXPECT_EQ(configured.Invokable().Find("WSTransacional")->ns, "http://pay.example");
    EXPECT_EQ(configured.Types().FindWire("http://pay.example", "fieldTO").size(), 1u);
    EXPECT_EQ(configured.Invokable().Find("SiviraFullWebServiceSoap")->soapAction,
              "http://trips.example/sivirafull/Service.asmx/%operationName%");
}

} // namespace
