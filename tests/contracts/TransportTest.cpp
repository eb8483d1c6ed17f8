// The transport platform's four contract units: their interfaces' metadata, the types they share and
// the messages built from them.
#include "contracts/Namespaces.h"
#include "contracts/TransportUnits.h"
#include "contracts/transport/WSCTe.h"
#include "contracts/transport/WSCargas.h"
#include "contracts/transport/WSMDFe.h"
#include "contracts/transport/WSNFe.h"
#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

using Names = std::vector<std::string>;
namespace cargas = contracts::WSCargas;

// The index is the unit's identity throughout these tests: 0 cargo, 1 NF-e, 2 CT-e, 3 MDF-e.
// Expected tables, registry arrays and case rows all use it, so the order must not change on its
// own.
constexpr void (*Units[])(soap::Registries&) = {&contracts::WSCargas::Initialization, &contracts::WSNFe::Initialization,
                                                &contracts::WSCTe::Initialization, &contracts::WSMDFe::Initialization};
// Parallel to Units; used to label failures and to tell units apart.
constexpr const char* UnitNames[] = {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"};

std::string Ns(std::string_view clr) {
    return contracts::DataContractNamespace(clr);
}

// Builds the attribute text exactly as the registry is expected to store it: Attrs("n", "int")
// gives [Namespace="n", ArrayItemName="int"], and without an item the second part is left out
// together with its comma. The result is compared as a whole string, so spacing counts.
std::string Attrs(std::string_view ns, std::string_view item = {}) {
    std::string text = "[Namespace=\"" + std::string(ns) + "\"";
    if (!item.empty()) text += ", ArrayItemName=\"" + std::string(item) + "\"";
    return text + "]";
}

// Turns a failed lookup into an exception that names the missing interface or operation, so
// callers can use the reference without a null check. It refers into the registries passed in and
// must not outlive them.
const soap::MethodEntry& Method(const soap::Registries& r, std::string_view intf, std::string_view op) {
    const soap::InterfaceEntry* i = r.Invokable().Find(intf);
    if (!i) throw std::out_of_range(std::string(intf));
    const soap::MethodEntry* m = i->Method(op);
    if (!m) throw std::out_of_range(std::string(op));
    return *m;
}

// Names in registration order, including the result, which is stored as the last parameter.
Names ParamNames(const soap::MethodEntry& m) {
    Names names;
    for (const auto& p : m.params)
        names.push_back(p.name);
    return names;
}

std::optional<std::int32_t> Ordinal(const soap::TypeInfo& e, std::string_view text) {
    for (std::size_t i = 0; i < e.values.size(); ++i)
        if (e.values[i] == text) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

// Uses AllMembers, so inherited members would be listed as well.
Names NamesOf(const soap::TypeInfo& type) {
    Names names;
    for (const auto* m : soap::AllMembers(type))
        names.emplace_back(m->name);
    return names;
}

// The numbers tie in with the units' rows in the registration test. For WSCargas, 3 + 101 + 187
// stands for three interface entries, 101 methods and 101 results plus 86 parameters; 765 is 234
// types, 234 elements, 91 enumerations, 89 lists and 117 item names. Changing a contract moves
// both places.
TEST(TransportUnits, RegisterTheirInterfaceFirstThenTheirTypesAllAccepted) {
    // interface registrations (interface, action, option, methods, parameters), type registrations
    const std::size_t expected[][2] = {
        {3 + 101 + 187, 765}, {3 + 34 + 82, 286}, {3 + 42 + 110, 402}, {3 + 11 + 28, 164}};
    for (std::size_t u = 0; u < 4; ++u) {
        soap::Registries r;
        Units[u](r);
        const soap::Journal& j = r.journal();
        // Splits the journal at the first type registration. The comparison with >= relies on how
        // RegistryOperation is declared: the type operations must have values from RegisterXSClass
        // upwards and the interface operations values below it.
        auto firstType = std::find_if(j.begin(), j.end(), [](const soap::JournalEntry& e) {
            return e.op >= soap::RegistryOperation::RegisterXSClass;
        });
        EXPECT_EQ(static_cast<std::size_t>(firstType - j.begin()), expected[u][0]) << UnitNames[u];
        EXPECT_EQ(static_cast<std::size_t>(j.end() - firstType), expected[u][1]) << UnitNames[u];
        // Equal counts would not exclude an interface entry among the types, so the remainder is
        // checked entry by entry.
        EXPECT_TRUE(std::all_of(firstType, j.end(), [](const soap::JournalEntry& e) {
            return e.op >= soap::RegistryOperation::RegisterXSClass;
        })) << UnitNames[u];
        EXPECT_EQ(r.Invokable().dropped() + r.Types().dropped(), 0u) << UnitNames[u];
    }
}

TEST(TransportInterfaces, EveryOperationHasItsMethodThenItsParametersThenItsResult) {
    // The interface description is held by reference; the counts and the guid are written out so
    // that the description itself is checked and not just compared with its own registration.
    struct Case {
        const soap::InterfaceInfo& intf;
        std::size_t operations;
        std::string_view guid;
    };
    const Case cases[] = {
        {contracts::WSCargas::typeinfo::ICargas, 101, "84AE44A1-D31A-3469-0250-07F89224BC94"},
        {contracts::WSNFe::typeinfo::INFe, 34, "962A44B6-80C1-3A54-84D7-09A893F36BCC"},
        {contracts::WSCTe::typeinfo::ICTe, 42, "34419398-8DEB-8BCA-3692-08ABF2F5E622"},
        {contracts::WSMDFe::typeinfo::IMDFe, 11, "5C66A51F-2581-396D-29FE-2EF0CA825275"},
    };
    // All four units go into one registry here, so this also shows that they can be registered
    // side by side although they share many wire names.
    soap::Registries r;
    for (auto* unit : Units)
        unit(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intf.name));
        EXPECT_EQ(c.intf.operations.size(), c.operations);
        EXPECT_EQ(c.intf.guid, c.guid);
        // Looked up by descriptor, not by name, so the entry found belongs to exactly this
        // interface description.
        const soap::InterfaceEntry* i = r.Invokable().Find(c.intf);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->ns, "http://tempuri.org/");
        EXPECT_EQ(i->encoding, "utf-8");
        EXPECT_TRUE(i->hasDefaultSOAPAction);
        EXPECT_EQ(i->soapAction, "http://tempuri.org/" + std::string(c.intf.name) + "/%operationName%");
        // Compares the whole set, so any option beyond ioDocument fails as well.
        EXPECT_EQ(i->options, std::set<soap::InvokeOption>{soap::InvokeOption::ioDocument});
        // Must abort on a mismatch, because the loop uses one index for both the described
        // operations and the registered methods.
        ASSERT_EQ(i->methods.size(), c.operations);
        for (std::size_t k = 0; k < c.operations; ++k) {
            const soap::OperationInfo& op = c.intf.operations[k];
            const soap::MethodEntry& m = i->methods[k];
            const std::string result = std::string(op.name) + "Result";
            EXPECT_EQ(m.name, op.name);
            EXPECT_TRUE(m.hasMethodInfo);
            EXPECT_EQ(m.returnAttributes, "[ReturnName=\"" + result + "\"]");
            EXPECT_EQ(m.resultFlags, 5u);
            ASSERT_FALSE(m.params.empty()) << op.name;
            EXPECT_EQ(m.params.back().name, result);
            EXPECT_EQ(m.params.back().flags, 4u);
            EXPECT_EQ(m.params.back().attributes, Attrs(Ns("ROZ.WebService")));
            // the parameters registered are the operation's, in its order
            auto next = op.params.begin();
            // Stops before the last entry, which is the result and is checked above. Writing p + 1
            // < size avoids subtracting from an unsigned size.
            for (std::size_t p = 0; p + 1 < m.params.size(); ++p) {
                // Each search starts at the previous hit, so a parameter registered out of order
                // is not found. In AverbarCarga the registered names sit at places 2, 4 and 5 of
                // seven; the declared ones between them are skipped because they carry no
                // metadata.
                next = std::find_if(next, op.params.end(), [&](auto& d) { return d.name == m.params[p].name; });
                ASSERT_NE(next, op.params.end()) << op.name << "." << m.params[p].name;
            }
            ASSERT_NE(op.resultType, nullptr);
            EXPECT_TRUE(op.resultType->wire.starts_with("RetornoOf")) << op.name;
        }
    }
}

TEST(TransportInterfaces, OperationsTakeAndReturnWhatTheServicesDeclare) {
    // Per-interface totals. They catch a changed result or parameter type in one of the many
    // operations without listing them all.
    struct Tally {
        std::size_t booleanResults = 0, noParameters = 0, paged = 0, byteStreams = 0, documentChoice = 0;
    };
    auto tally = [](const soap::InterfaceInfo& intf) {
        Tally t;
        for (const auto& op : intf.operations) {
            t.booleanResults += op.resultType->wire == "RetornoOfboolean";
            t.noParameters += op.params.empty();
            // The size test comes first and protects the two element accesses after it. An
            // operation counts as paged only if its first two parameters are inicio and limite, in
            // that order, and its result is a page envelope.
            t.paged += op.params.size() >= 2 && op.params[0].name == "inicio" && op.params[1].name == "limite" &&
                       op.resultType->wire.starts_with("RetornoOfPaginacaoOf");
            for (const auto& p : op.params) {
                // Scalar parameters may have no type descriptor, so the pointer is tested before
                // its wire name is read.
                t.byteStreams += p.type && p.type->wire == "StreamBody";
                t.documentChoice += p.type && p.type->wire == "TipoDocumentoRetorno";
            }
        }
        return t;
    };
    const Tally cargo = tally(cargas::typeinfo::ICargas);
    EXPECT_EQ(cargo.booleanResults, 54u);
    EXPECT_EQ(cargo.noParameters, 4u);
    EXPECT_EQ(cargo.paged, 11u);
    // Zero byte streams here matches the type test below, where the cargo unit is expected to have
    // no StreamBody at all.
    EXPECT_EQ(cargo.byteStreams, 0u);
    EXPECT_EQ(tally(contracts::WSNFe::typeinfo::INFe).byteStreams, 4u);
    EXPECT_EQ(tally(contracts::WSCTe::typeinfo::ICTe).byteStreams, 1u);
    EXPECT_EQ(tally(contracts::WSMDFe::typeinfo::IMDFe).byteStreams, 1u);
    EXPECT_EQ(tally(contracts::WSCTe::typeinfo::ICTe).documentChoice, 12u);
    EXPECT_EQ(tally(contracts::WSMDFe::typeinfo::IMDFe).documentChoice, 5u);
}

TEST(TransportInterfaces, ParametersFollowTheirTypesRuleSaveTheListedExceptions) {
    const std::string arrays = contracts::WcfArraysNamespace();
    const std::string message = contracts::WcfMessageNamespace();
    // "registered" leaves out the result, which the loop appends. A row without "param" checks the
    // list of names alone; flags and attributes are then ignored.
    struct Case {
        const char* intf;
        const char* op;
        Names registered; // the parameters registered before the result, in order
        const char* param = nullptr;
        unsigned flags = 0;
        std::string attributes = {};
    };
    // The rows show the pattern being tested. Strings have flags 4 and no attributes, enumerations
    // flags 0 with a namespace, message types flags 4 with a namespace, and lists add the name of
    // their items. A file stream has flags 0 with the message namespace. An empty name list means
    // that the operation registers its result and nothing else.
    const Case cases[] = {
        {"ICargas", "AverbarCarga", {"numeroBooking", "numeroOrgemServico", "forma"}, "numeroBooking", 4},
        {"ICargas",
         "AverbarCarga",
         {"numeroBooking", "numeroOrgemServico", "forma"},
         "forma",
         0,
         Attrs(Ns("Dominio.Enumeradores"))},
        // the two scalar exceptions: nillable without namespace
        {"ICargas",
         "BuscarCargasPorTransportadorV2",
         {"naoRetornarCargasComplementares"},
         "naoRetornarCargasComplementares",
         4},
        {"ICargas",
         "AtualizarFaixaTemperatura",
         {"codigoIntegracao", "descricao", "faixaInicial", "faixaFinal"},
         "faixaFinal",
         4},
        {"ICargas", "CriarFaixaTemperatura", {"codigoIntegracao", "descricao"}},
        {"ICargas", "InformarSeparacaoMercadoria", {}},
        {"ICargas", "BuscarCargasPorTransportador", {}},
        {"ICargas", "AgruparCargas", {"ProtocoloCargas"}, "ProtocoloCargas", 4, Attrs(arrays, "int")},
        {"ICargas",
         "VincularCargas",
         {"protocolos"},
         "protocolos",
         4,
         Attrs(Ns("Dominio.ObjetosDeValor.WebService.Carga"), "Protocolos")},
        {"ICargas",
         "BuscarDocumentacao",
         {"protocolo"},
         "protocolo",
         4,
         Attrs(Ns("Dominio.ObjetosDeValor.Embarcador.Documentos"))},
        {"INFe",
         "EnviarImagemCanhoto",
         {"latitude", "longitude", "tokenImagem", "dataEntregaNotaCliente", "chaveNFe", "cnpjCpfEmissor"},
         "dataEntregaNotaCliente",
         4},
        {"INFe",
         "EnvioNFeColeta",
         {"numeroOS", "numeroContainer", "listaLacres", "listaChaves"},
         "listaLacres",
         4,
         Attrs(arrays, "string")},
        {"INFe",
         "IntegrarNotasFiscais",
         {"protocolo", "TokensXMLNotasFiscais"},
         "TokensXMLNotasFiscais",
         4,
         Attrs(Ns("Dominio.ObjetosDeValor.Embarcador.NFe"), "TokenNF")},
        {"INFe", "BuscarCanhoto", {}},
        {"INFe", "EnviarStreamImagemCanhoto", {"imagem"}, "imagem", 0, Attrs(message)},
        {"ICTe",
         "BuscarCTes",
         {"protocolo", "tipoDocumentoRetorno"},
         "protocolo",
         4,
         Attrs(Ns("Dominio.ObjetosDeValor.WebService.Carga"))},
        {"ICTe", "ReemitirCTesRejeitados", {}},
        {"ICTe", "QuitarTituloCTe", {"dataPagamento", "observacao"}},
        {"IMDFe",
         "BuscarMDFes",
         {"tipoDocumentoRetorno"},
         "tipoDocumentoRetorno",
         0,
         Attrs(Ns("Dominio.ObjetosDeValor.Embarcador.Enumeradores"))},
        {"IMDFe",
         "AtualizarSituacaoMDFeAquaviario",
         {"chaveMDFe", "statusMDFe", "protocolo", "mensagemRetornoSefaz", "motivo"},
         "statusMDFe",
         0,
         Attrs(Ns("Dominio.Enumeradores"))},
        {"IMDFe", "EnviarArquivoXMLMDFe", {"arquivo"}, "arquivo", 0, Attrs(message)},
    };
    soap::Registries r;
    for (auto* unit : Units)
        unit(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intf) + "." + c.op);
        const soap::MethodEntry& m = Method(r, c.intf, c.op);
        // Copied because the table is const, then completed with the result name, so that the
        // comparison covers the full entry list and its order.
        Names registered = c.registered;
        registered.push_back(std::string(c.op) + "Result");
        EXPECT_EQ(ParamNames(m), registered);
        if (!c.param) continue;
        const soap::ParamEntry* p = m.Param(c.param);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_EQ(p->attributes, c.attributes);
        EXPECT_EQ(p->externalName, "");
    }
    // AverbarCarga declares its seven parameters in this order; three of them carry metadata.
    const soap::OperationInfo& averbar =
        *std::find_if(cargas::typeinfo::ICargas.operations.begin(), cargas::typeinfo::ICargas.operations.end(),
                      [](auto& o) { return o.name == "AverbarCarga"; });
    // Taken from the interface description, which knows all the parameters, whereas the registry
    // holds the three with metadata.
    Names declared;
    for (const auto& p : averbar.params)
        declared.emplace_back(p.name);
    EXPECT_EQ(declared, (Names{"protocoloIntegracaoCarga", "codigoBooking", "numeroBooking", "codigoOrdemServico",
                               "numeroOrgemServico", "forma", "novoValorMercadoria"}));
    // Compares descriptor addresses, so the parameter must use the cargo unit's own
    // FormaAverbacaoCTE and not another unit's class of that name.
    EXPECT_EQ(averbar.params[5].type, &cargas::typeinfo::FormaAverbacaoCTE);
    EXPECT_EQ(averbar.params[6].kind, soap::WireKind::Decimal);
    // objects (decimal and dateTime wrappers included) go by reference, scalars by value
    EXPECT_EQ(averbar.params[6].mode, soap::ParamMode::ConstRef);
    EXPECT_EQ(averbar.params[5].mode, soap::ParamMode::Value);
    EXPECT_EQ(averbar.params[2].mode, soap::ParamMode::Value);
    // Picked as the last operation, so the name is asserted first; with another operation at the
    // end the index 3 below would refer to something else.
    const soap::OperationInfo& situacao = contracts::WSMDFe::typeinfo::IMDFe.operations.back();
    ASSERT_EQ(situacao.name, "AtualizarSituacaoMDFeAquaviario");
    EXPECT_EQ(situacao.params[3].kind, soap::WireKind::DateTime);
    EXPECT_EQ(situacao.params[3].mode, soap::ParamMode::ConstRef);
}

// This list accounts for the "+ 1" in the list counts of the NF-e, CT-e and MDF-e units in the
// registration test.
TEST(TransportTypes, StreamBodyIsAListOfBytesInTheMessageNamespace) {
    for (std::size_t u = 0; u < 4; ++u) {
        soap::Registries r;
        Units[u](r);
        auto found = r.Types().FindWire(contracts::WcfMessageNamespace(), "StreamBody");
        if (u == 0) { // the cargo service takes no file
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << UnitNames[u];
        // Registered through XSInfo and without an external name: the local name is already the
        // wire name. The item kind says bytes for the descriptor, and the static_assert at the end
        // says the same for the C++ type.
        EXPECT_TRUE(found[0]->viaXSInfo);
        EXPECT_EQ(found[0]->name, "StreamBody");
        EXPECT_EQ(found[0]->externalName, "");
        EXPECT_EQ(found[0]->type->kind, soap::TypeKind::List);
        EXPECT_EQ(found[0]->type->itemKind, soap::WireKind::UnsignedByte);
    }
    // Checked at compile time, because calling code passes file contents as a plain byte vector
    // and would stop compiling if the alias became something else.
    static_assert(std::is_same_v<contracts::WSMDFe::StreamBody, std::vector<std::uint8_t>>);
}

TEST(TransportEnumerations, ValuesAreTheirTextsLetterForLetterInOrdinalOrder) {
    struct Case {
        const soap::TypeInfo& type;
        const char* text;
        std::optional<std::int32_t> ordinal;
    };
    // Odd spellings such as "PendeciaDocumentos", "TAkePayCabotagem" and "Atrazada" are the texts
    // that go over the wire and must stay as they are. Ordinals are given with them because
    // inserting a value in the middle would shift all the later ones.
    const Case cases[] = {
        {cargas::typeinfo::TipoContaBanco, "Poupança", 2},
        {cargas::typeinfo::ParametroRateioFormula, "todos", 0},
        {cargas::typeinfo::ParametroRateioFormula, "Todos", std::nullopt},
        {cargas::typeinfo::ParametroRateioFormula, "porFracionadaMetroCubico", 9},
        {cargas::typeinfo::OpcaoSimNao, "Todos", 2},
        {cargas::typeinfo::TipoCTE, "Todos", 0},
        {cargas::typeinfo::TipoEmbarcacao, "LançamentoDeLinhas", 50},
        {cargas::typeinfo::TipoEmbarcacao, "Psv", 55},
        {cargas::typeinfo::TipoPagamento, "A_Pagar", 1},
        {cargas::typeinfo::UnidadeMedida_Enumeradores, "M3_ST", 6},
        {cargas::typeinfo::SituacaoCarga, "PendeciaDocumentos", 5},
        {cargas::typeinfo::TipoPropostaMultimodal, "TAkePayCabotagem", 6},
        {cargas::typeinfo::StatusMDFe, "EventoInclusaoMotoristaEnviado", 12},
        {contracts::WSCTe::typeinfo::StatusTitulo, "Atrazada", 2},
        {contracts::WSMDFe::typeinfo::TipoModalMDFe, "Aquaviario", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ordinal(c.type, c.text), c.ordinal) << c.type.name << " " << c.text;
    // Ties the C++ enumerators to the same ordinals as the text table. The two are separate
    // declarations, and if their orders drifted apart a value would be written under another
    // value's text.
    static_assert(static_cast<int>(cargas::TipoContaBanco::Poupança) == 2);
    static_assert(static_cast<int>(contracts::WSNFe::ParametroRateioFormula::todos) == 0);
    // With 56 values, ordinal 55 checked above for "Psv" is the last one, so an addition at the
    // end is noticed here.
    EXPECT_EQ(cargas::typeinfo::TipoEmbarcacao.values.size(), 56u);
    EXPECT_EQ(cargas::typeinfo::TipoIntegracao.values.size(), 117u);
    EXPECT_EQ(cargas::typeinfo::TipoComercial.values.size(), 9u);
}

// One definition per wire type: every unit that reaches a type registers its own classes for it,
// under the same namespace and wire name, with the same members, marks, values and items.
TEST(TransportTypes, ASharedTypeIsOneDefinitionInEveryUnitThatReachesIt) {
    // One sighting of a wire type: its descriptor and the unit that registered it.
    struct Seen {
        const soap::TypeInfo* type;
        const char* unit;
    };
    // Keyed by namespace and wire name together, since the wire name alone is ambiguous; local
    // names are no help because a unit may have had to choose another one.
    std::map<std::pair<std::string, std::string>, std::vector<Seen>> byWire;
    std::size_t enumerations = 0;
    soap::Registries registries[4];
    for (std::size_t u = 0; u < 4; ++u) {
        Units[u](registries[u]);
        for (const auto& t : registries[u].Types().Types()) {
            // An element class has the same namespace and wire name as its type, so keeping it
            // would list a unit twice under one key.
            if (t.type->kind == soap::TypeKind::Element) continue;
            byWire[{t.ns, t.WireName()}].push_back({t.type, UnitNames[u]});
            enumerations += t.type->kind == soap::TypeKind::Enumeration;
        }
    }
    // Sums the four units' own counts, 235 in total, so an enumeration shared by four units is
    // counted four times.
    EXPECT_EQ(enumerations, 91u + 50 + 62 + 32);
    std::size_t shared = 0;
    for (const auto& [wire, seen] : byWire) {
        const soap::TypeInfo& first = *seen[0].type;
        shared += seen.size() > 1;
        // Comparing each later sighting with the first is enough, as equality carries over among
        // them. Units are visited in index order, so the first is the lowest unit that has the
        // type.
        for (std::size_t k = 1; k < seen.size(); ++k) {
            const soap::TypeInfo& other = *seen[k].type;
            SCOPED_TRACE(wire.second + " in " + seen[k].unit);
            EXPECT_NE(&other, &first);
            // Also excludes a second registration of the same wire type by the first unit, which
            // would turn up here with an equal unit name.
            EXPECT_NE(other.unit, first.unit);
            EXPECT_EQ(other.kind, first.kind);
            EXPECT_EQ(other.wire, first.wire);
            // The form with four iterators compares the lengths too, so a list that merely begins
            // with the same values does not pass.
            EXPECT_TRUE(std::equal(other.values.begin(), other.values.end(), first.values.begin(), first.values.end()));
            EXPECT_EQ(other.itemKind, first.itemKind);
            if (first.item) {
                EXPECT_EQ(other.item->wire, first.item->wire);
            }
            // Aborts on different sizes, since the loop below indexes both member lists with one
            // counter.
            ASSERT_EQ(other.members.size(), first.members.size());
            for (std::size_t m = 0; m < first.members.size(); ++m) {
                EXPECT_EQ(other.members[m].name, first.members[m].name);
                EXPECT_EQ(other.members[m].flags, first.members[m].flags);
                // Member types are compared by wire name because their descriptors belong to
                // different units and their local names may differ, as with
                // UnidadeMedida_Enumeradores.
                EXPECT_EQ(soap::WireTypeName(other.members[m]), soap::WireTypeName(first.members[m]));
            }
        }
    }
    // Guards against a hollow pass: if keys stopped matching between units, the loop above would
    // have nothing to compare and would report no failure.
    EXPECT_GT(shared, 100u);
    // operator[] creates an empty entry for an unknown key, so a type that no unit registers
    // yields 0 and fails the comparison without crashing.
    const auto everywhere = [&](std::string_view clr, const char* name) { return byWire[{Ns(clr), name}].size(); };
    EXPECT_EQ(everywhere("ROZ.WebService", "RetornoOfboolean"), 4u);
    EXPECT_EQ(everywhere("ROZ.WebService", "RetornoOfstring"), 4u);
    EXPECT_EQ(everywhere("Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa"), 4u);
    EXPECT_EQ(everywhere("Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"), 3u);
    EXPECT_EQ(everywhere("Dominio.ObjetosDeValor.Embarcador.CTe", "CTe"), 2u);
}

TEST(TransportTypes, OneWireNameInTwoNamespacesIsTwoTypes) {
    soap::Registries r[4];
    for (std::size_t u = 0; u < 4; ++u)
        Units[u](r[u]);
    // Lookup by namespace and wire name, which is what tells these types apart.
    auto entries = [](const soap::Registries& reg, std::string_view clr, std::string_view wire) {
        return reg.Types().FindWire(Ns(clr), wire);
    };
    // The enumeration UnidadeMedida beside the message type of that name: a local name of its own
    // where the unit has both.
    for (int u : {0, 2}) {
        // The clash is solved in the local name only. The enumeration becomes
        // UnidadeMedida_Enumeradores and keeps "UnidadeMedida" as its external name, so the wire
        // does not show the difference.
        auto e = entries(r[u], "Dominio.Enumeradores", "UnidadeMedida");
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->name, "UnidadeMedida_Enumeradores");
        EXPECT_EQ(e[0]->externalName, "UnidadeMedida");
        auto m = entries(r[u], "Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida");
        ASSERT_EQ(m.size(), 2u); // type and element class
        // Entries come in registration order, type before element class, so index 1 is the element
        // class, and that one holds the plain name.
        EXPECT_EQ(m[1]->name, "UnidadeMedida");
    }
    // These two units lack the message type, so the enumeration can use the wire name as its local
    // name and needs no external one.
    for (int u : {1, 3}) {
        auto e = entries(r[u], "Dominio.Enumeradores", "UnidadeMedida");
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->name, "UnidadeMedida");
        EXPECT_EQ(e[0]->externalName, "");
    }
    // The element class registered under the name Empresa: the person registry's in the cargo and
    // NF-e units, the company record's in the MDF-e unit.
    const char* const plainEmpresa[] = {"Dominio.ObjetosDeValor.Embarcador.Pessoas",
                                        "Dominio.ObjetosDeValor.Embarcador.Pessoas", nullptr, "Dominio.ObjetosDeValor"};
    // Unit 2 is left out because its table entry is null, and Ns must not receive a null pointer.
    for (int u : {0, 1, 3}) {
        SCOPED_TRACE(UnitNames[u]);
        std::vector<std::string> namespaces;
        for (const auto& t : r[u].Types().Types())
            if (t.name == "Empresa") namespaces.push_back(t.ns);
        EXPECT_EQ(namespaces, std::vector<std::string>{Ns(plainEmpresa[u])});
        EXPECT_EQ(entries(r[u], "Dominio.ObjetosDeValor", "Empresa").size(), 2u);
        EXPECT_EQ(entries(r[u], "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa").size(), 2u);
    }
    // Three lists named ArrayOfMotorista, one per driver type.
    for (const char* clr : {"Dominio.ObjetosDeValor.Embarcador.Carga", "Dominio.ObjetosDeValor",
                            "Dominio.ObjetosDeValor.WebService.Rest"})
        EXPECT_EQ(entries(r[0], clr, "ArrayOfMotorista").size(), 1u) << clr;
    EXPECT_EQ(NamesOf(cargas::typeinfo::CentroResultado_Type), (Names{"CodigoIntegracao", "Valor"}));
    EXPECT_EQ(NamesOf(cargas::typeinfo::CentroResultado_Financeiro_Type), (Names{"Codigo", "Descricao"}));
    // Names alone would not show which CentroResultado a vehicle refers to, so the descriptor
    // address is compared. Index 7 depends on the declared member order of Veiculo_Type.
    EXPECT_EQ(cargas::typeinfo::Veiculo_Type.members[7].type, &cargas::typeinfo::CentroResultado_Financeiro_Type);
    // The partner-specific order types live in a namespace named by a setting.
    EXPECT_EQ(
        entries(r[0], "Dominio.ObjetosDeValor.WebService.Rest." + contracts::Settings().RestPartnerSegment, "Stage")
            .size(),
        2u);
}

// A list member's items are named after its item type, and its list type is "ArrayOf" and that
// name in the item's namespace, registered right after the item type.
TEST(TransportTypes, ListsAreNamedAfterTheirItemsInTheItemsNamespace) {
    // Names a list member by its holder and gives what is expected for it: the item name
    // registered on the holder, and the namespace and wire name of the list type.
    struct Case {
        int unit;
        const char* clr; // namespace of the type holding the list, empty for ROZ.WebService
        const char* type;
        const char* member;
        const char* item;
        std::string listNs;
        const char* list;
    };
    const std::string arrays = contracts::WcfArraysNamespace();
    // The two CTe rows are the telling ones: same unit, same type and member name, same list name,
    // but two namespaces, so each holder must lead to its own ArrayOfObservacao. Lists of plain
    // ints use the common arrays namespace instead of the holder's.
    const Case cases[] = {
        {0, "ROZ.WebService", "PaginacaoOfint", "Itens", "int", arrays, "ArrayOfint"},
        {0, "ROZ.WebService", "RetornoOfArrayOfCargaVQbIXuKl", "Objeto", "Carga",
         Ns("Dominio.ObjetosDeValor.WebService.Carga"), "ArrayOfCarga"},
        {0, "Dominio.ObjetosDeValor.WebService.Carga", "CargaIntegracao", "DiasRestricaoEntrega", "DiaSemana",
         Ns("Dominio.ObjetosDeValor.Embarcador.Enumeradores"), "ArrayOfDiaSemana"},
        {2, "Dominio.ObjetosDeValor.WebService.CTe", "CTe", "ObservacoesContribuinte", "Observacao",
         Ns("Dominio.ObjetosDeValor.CTe"), "ArrayOfObservacao"},
        {2, "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", "ObservacoesContribuinte", "Observacao",
         Ns("Dominio.ObjetosDeValor.Embarcador.CTe"), "ArrayOfObservacao"},
        {3, "Dominio.ObjetosDeValor.WebService.MDFe", "MDFeManual", "ProtocolosDasCargas", "int", arrays, "ArrayOfint"},
    };
    soap::Registries r[4];
    for (std::size_t u = 0; u < 4; ++u)
        Units[u](r[u]);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.member);
        // The first entry is the type and not its element class, as types are registered first.
        // The item names are read from that entry.
        auto holder = r[c.unit].Types().FindWire(Ns(c.clr), c.type);
        ASSERT_FALSE(holder.empty());
        const auto& names = holder[0]->propNames;
        auto p = std::find_if(names.begin(), names.end(), [&](auto& n) { return n.member == c.member; });
        ASSERT_NE(p, names.end());
        EXPECT_EQ(p->text, "[ArrayItemName=\"" + std::string(c.item) + "\"]");
        const soap::MemberInfo* m = nullptr;
        // Searches inherited members too, and the pointer stays null if the name is not found,
        // which the assertion after the loop reports.
        for (const auto* i : soap::AllMembers(*holder[0]->type))
            if (i->name == c.member) m = i;
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(soap::WireTypeName(*m), c.list);
        // Goes from the member's own type descriptor to its registration, so it finds the list
        // this member really uses and not some other list of the same name.
        auto list = r[c.unit].Types().Find(*m->type);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ns, c.listNs);
        EXPECT_EQ(list->WireName(), c.list);
    }
    // ArrayOfDiaSemana comes right after DiaSemana.
    const soap::Journal& j = r[0].journal();
    // Takes the first journal entry with this subject, which is the registration of the
    // enumeration; the entry after it must be the list.
    auto day = std::find_if(j.begin(), j.end(), [](auto& e) { return e.subject == "DiaSemana"; });
    ASSERT_NE(day + 1, j.end());
    EXPECT_EQ((day + 1)->subject, "ArrayOfDiaSemana");
}

TEST(TransportMessages, OptionalMembersAreWrittenOnlyOnceSetBookingMembersAlways) {
    // A new message stores nothing, so an untouched optional member does not reach the wire.
    // Setting it to an empty string counts as setting it, which keeps "empty" and "absent" apart.
    cargas::Veiculo vehicle;
    EXPECT_EQ(soap::StoredMembers(vehicle), Names{});
    vehicle.SetPlaca("");
    EXPECT_EQ(soap::StoredMembers(vehicle), Names{"Placa"});
    // The getter of a member that was not set still returns a value, here Tracao, so it cannot be
    // used to find out whether the member is present.
    EXPECT_EQ(vehicle.TipoVeiculo(), cargas::TipoVeiculo::Tracao);

    cargas::CargaIntegracao load;
    // Set in the opposite order of the expected list: members are stored in declared order, not in
    // the order of the calls.
    load.SetProtocoloCarga(7);
    load.SetNumeroCarga("12");
    EXPECT_EQ(soap::StoredMembers(load), (Names{"NumeroCarga", "ProtocoloCarga"}));

    // The contrast to the two messages above: nothing has been set, and still all eight members
    // are stored.
    cargas::Booking booking;
    EXPECT_EQ(soap::StoredMembers(booking),
              (Names{"ProtocolReferenceIntegration", "ClientReference", "Reference", "ModeOfTransport",
                     "TypeOfTransport", "Status", "Portage", "Container"}));

    contracts::WSMDFe::RetornoOfboolean answer;
    EXPECT_EQ(soap::StoredMembers(answer), Names{});
    // Setting false must count as set; a test for a non-default value instead of a separate mark
    // would lose this answer.
    answer.SetStatus(false);
    EXPECT_EQ(soap::StoredMembers(answer), Names{"Status"});
    contracts::WSMDFe::RetornoOfStatusMDFeCgwIm_SdB status;
    // The same point for an enumeration inside an envelope: once assigned, the value is written.
    status.SetObjeto(contracts::WSMDFe::StatusMDFe::Todos);
    EXPECT_EQ(soap::StoredMembers(status), Names{"Objeto"});
    // The fourth member has flags 1 in the enumeration envelope and 5 in the string envelope, so
    // the marks depend on what the envelope carries.
    EXPECT_EQ(contracts::WSMDFe::typeinfo::RetornoOfStatusMDFeCgwIm_SdB_Type.members[3].flags, 1u);
    EXPECT_EQ(contracts::WSMDFe::typeinfo::RetornoOfstring_Type.members[3].flags, 5u);
}

TEST(TransportMessages, CTeDocumentsCarryTheirMembersAndMarks) {
    // The CT-e documents' three namespaces: 52 types, 546 members, every one optional, 365 also nillable.
    soap::Registries r;
    contracts::WSCTe::Initialization(r);
    const std::string namespaces[] = {Ns("Dominio.ObjetosDeValor.Embarcador.CTe"), Ns("Dominio.ObjetosDeValor.CTe"),
                                      Ns("Dominio.ObjetosDeValor.WebService.CTe")};
    std::size_t types = 0, members = 0, optional = 0, nillable = 0;
    for (const auto& t : r.Types().Types()) {
        // Keeps message classes of the three namespaces. Element classes share their types'
        // namespaces and are excluded by kind.
        if (t.type->kind != soap::TypeKind::Class ||
            std::find(std::begin(namespaces), std::end(namespaces), t.ns) == std::end(namespaces))
            continue;
        ++types;
        for (const auto& m : t.type->members) {
            ++members;
            // Flags are compared for equality, so a member with any other combination is counted
            // in neither total. As 181 + 365 = 546, the totals below prove that each member has
            // flags 1 or 5.
            optional += m.flags == 1;
            nillable += m.flags == 5;
        }
    }
    EXPECT_EQ(types, 52u);
    EXPECT_EQ(members, 546u);
    EXPECT_EQ(optional, 181u);
    EXPECT_EQ(nillable, 365u);

    struct Case {
        const soap::TypeInfo& type;
        std::size_t members;
    };
    // Sizes of large types, so that a lost member is noticed even where no other test names it.
    // The two Empresa types of the MDF-e unit, 37 and 19 members, also show that the similar names
    // stand for different records.
    const Case cases[] = {
        {contracts::WSCTe::typeinfo::CTe_Type, 67},
        {cargas::typeinfo::NotaFiscal_Type, 90},
        {cargas::typeinfo::Motorista_Carga_Type, 30},
        {contracts::WSMDFe::typeinfo::Empresa_Type, 37},
        {contracts::WSMDFe::typeinfo::Empresa_Pessoas_Type, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type.members.size(), c.members) << c.type.name;
    // Checks the last member by name, with its lower-case first letter; the count alone would not
    // show a changed name or order.
    EXPECT_EQ(NamesOf(cargas::typeinfo::Motorista_Carga_Type).back(), "tipoMotorista");
}

} // namespace
