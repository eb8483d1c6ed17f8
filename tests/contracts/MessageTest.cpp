#include "contracts/partners/ApisulLog.h"
#include "contracts/partners/U_WSIntegracaoCTF.h"
#include "contracts/partners/WSIntegracaoRavex.h"
#include "contracts/partners/WS_CEP.h"
#include "contracts/partners/WS_MDE.h"
#include "contracts/partners/WS_PamCard.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace ravex = contracts::WSIntegracaoRavex;
namespace apisul = contracts::ApisulLog;
using Names = std::vector<std::string>;

std::vector<std::string> NamesOf(const soap::TypeInfo& type) {
    Names names;
    for (const auto* m : soap::AllMembers(type))
        names.emplace_back(m->name);
    return names;
}

TEST(Messages, AFreshMessageWritesItsNonOptionalMembersOnly) {
    struct Case {
        const soap::TypeInfo& type;
        Names stored;
    };
    const Case cases[] = {
        {ravex::typeinfo::Retorno, {"Id"}},
        {ravex::typeinfo::StatusVeiculo_Type, {"CodigoStatus"}},
        {ravex::typeinfo::sgrCancelaProgramacaoResult, {"Codigo"}},
        {ravex::typeinfo::ReturnDataset, {"schema"}},
        {ravex::typeinfo::CoordenadaRoteiro, {"Latitude", "Longitude", "Orderm"}},
        {apisul::typeinfo::BaseModeloIntegracao, {}},
        {apisul::typeinfo::SMPModeloIntegracao, {}},
        {apisul::typeinfo::RetornoInserePontoSMP, {}},
        {contracts::WS_PamCard::typeinfo::requestTO, {}},
        {contracts::WS_PamCard::typeinfo::fieldTO, {}},
        {contracts::U_WSIntegracaoCTF::typeinfo::SoapLogin, {}},
        {contracts::U_WSIntegracaoCTF::typeinfo::VO, {}},
        {contracts::U_WSIntegracaoCTF::typeinfo::ParametrosCopia, {"Ponteiro", "CodTemplate", "QtdRegistro"}},
        {contracts::WS_CEP::typeinfo::CepStruct, {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<soap::TRemotable> message(c.type.create());
        EXPECT_EQ(&message->GetTypeInfo(), &c.type);
        EXPECT_EQ(soap::StoredMembers(*message), c.stored) << c.type.name;
    }
    contracts::WS_MDE::NFeStruct nfe;
    EXPECT_EQ(soap::StoredMembers(nfe).size(), 14u);
    EXPECT_EQ(soap::Member(nfe, "nnf").Get<std::int32_t>(), 0);
}

TEST(Messages, SettingAnOptionalMemberMarksItWhateverTheValue) {
    contracts::WS_PamCard::fieldTO field;
    field.Setkey("");
    EXPECT_TRUE(field.key_Specified());
    EXPECT_FALSE(field.value_Specified());
    EXPECT_EQ(soap::StoredMembers(field), Names{"key"});

    apisul::SMPModeloIntegracao smp;
    smp.SetAnoSMP(0);
    smp.SetRastreadores({});
    soap::Member(smp, "Observacao").Set<std::string>("");
    EXPECT_EQ(soap::StoredMembers(smp), (Names{"AnoSMP", "Observacao", "Rastreadores"}));

    ravex::Viagem viagem; // a nillable decimal never given an object is still written (as nil)
    Names stored = soap::StoredMembers(viagem);
    for (const char* written : {"Peso", "ViagemPrioritaria", "QtdCaixas", "PossuiOrdemEspecial", "InicioPreFrio"})
        EXPECT_NE(std::find(stored.begin(), stored.end(), written), stored.end()) << written;
    EXPECT_EQ(std::find(stored.begin(), stored.end(), "Identificador"), stored.end());
    EXPECT_EQ(viagem.Peso(), nullptr);
}

TEST(Messages, ExtendedTypesCarryTheirBaseMembersFirst) {
    Names ponto = NamesOf(apisul::typeinfo::SMPPontoModeloIntegracao_Type);
    ASSERT_EQ(ponto.size(), 23u);
    Names reprogramacao = NamesOf(apisul::typeinfo::SMPPontoReprogramacaoModeloIntegracao);
    ponto.push_back("StatusPonto");
    EXPECT_EQ(reprogramacao, ponto);
    EXPECT_EQ(NamesOf(apisul::typeinfo::RetornoInserePontoSMP),
              (Names{"MensagensErro", "TransacaoOk", "MensagensAviso", "MensagensSucesso"}));
    EXPECT_EQ(NamesOf(contracts::U_WSIntegracaoCTF::typeinfo::ParametrosCopia),
              (Names{"Ponteiro", "CodTemplate", "QtdRegistro"}));
    EXPECT_EQ(apisul::typeinfo::RetornoInsereSMP_Type.base, &apisul::typeinfo::RetornoMensagemModelo_Type);

    apisul::SMPPontoReprogramacaoModeloIntegracao r;
    soap::Member(r, "Cidade").Set<std::string>("Chapecó");
    soap::Member(r, "StatusPonto").Set<std::int32_t>(3);
    EXPECT_EQ(r.Cidade(), "Chapecó");
    EXPECT_EQ(r.StatusPonto(), 3);
    EXPECT_TRUE(r.Cidade_Specified() && r.StatusPonto_Specified());
}

TEST(Messages, AnElementClassIsItsTypeWithNoMembersOfItsOwn) {
    ravex::Retorno element;
    ravex::Retorno_Type& type = element;
    type.SetMensagem("ok");
    EXPECT_EQ(element.GetTypeInfo().kind, soap::TypeKind::Element);
    EXPECT_EQ(element.GetTypeInfo().base, &ravex::typeinfo::Retorno_Type);
    EXPECT_EQ(NamesOf(element.GetTypeInfo()), (Names{"Id", "Mensagem", "Identificador"}));
    EXPECT_EQ(soap::Member(element, "Mensagem").Get<std::string>(), "ok");
    EXPECT_EQ(contracts::U_WSIntegracaoCTF::typeinfo::SoapLogin_Type.kind, soap::TypeKind::Header);
    contracts::U_WSIntegracaoCTF::SoapLogin login;
    EXPECT_NE(dynamic_cast<soap::TSOAPHeader*>(&login), nullptr);
}

TEST(Messages, ReflectionGivesEachMembersWireType) {
    struct Case {
        const soap::TypeInfo& type;
        const char* member;
        std::string_view wire;
    };
    const Case cases[] = {
        {apisul::typeinfo::SMPModeloIntegracao, "Pontos", "ArrayOfSMPPontoModeloIntegracao"},
        {apisul::typeinfo::SMPModeloIntegracao, "IdSMP", "long"},
        {apisul::typeinfo::SMPModeloIntegracao, "DataInicioViagem", "dateTime"},
        {apisul::typeinfo::RetornoBuscaSMP, "SMP", "SMPModeloIntegracao"},
        {apisul::typeinfo::RastreadorModeloIntegracao, "IdTipoComunicacao", "unsignedByte"},
        {ravex::typeinfo::sgrEditarProgramacaoResult, "ReturnDataset", "ReturnDataset"},
        {ravex::typeinfo::sgrRetornaReservasCliente, "Table", "ArrayOfTable1"},
        {ravex::typeinfo::Item, "Quantidade", "decimal"},
        {contracts::WS_PamCard::typeinfo::requestTO, "fields", "responseTO"},
    };
    for (const Case& c : cases) {
        const auto members = soap::AllMembers(c.type);
        auto m = std::find_if(members.begin(), members.end(), [&](auto* i) { return i->name == c.member; });
        ASSERT_NE(m, members.end()) << c.member;
        EXPECT_EQ(soap::WireTypeName(**m), c.wire) << c.type.name << "." << c.member;
    }
    EXPECT_EQ(ravex::typeinfo::ReturnDataset2.wire, "ReturnDataset");
    EXPECT_EQ(ravex::typeinfo::sgrEditarProgramacaoResult.members[2].type, &ravex::typeinfo::ReturnDataset2);
    EXPECT_EQ(apisul::typeinfo::ArrayOfCoordenada.item, &apisul::typeinfo::Coordenada_Type);
}

TEST(Messages, WireNamesStandLetterForLetter) {
    EXPECT_EQ(NamesOf(ravex::typeinfo::Table1)[16], "NRCONTROLEPROGRAMACAO6");
    EXPECT_EQ(NamesOf(ravex::typeinfo::Table1)[15], "NRCONTROLEPROGRAMACAO4");
    EXPECT_EQ(NamesOf(ravex::typeinfo::ItemDevolucao)[5], "CubagemDevolida");
    EXPECT_EQ(NamesOf(ravex::typeinfo::programacao)[0], "nrProgramacao");
    EXPECT_EQ(NamesOf(ravex::typeinfo::Viagem).size(), 32u);
    EXPECT_EQ(NamesOf(ravex::typeinfo::NotaFiscal).size(), 37u);
}

TEST(Ports, HttpPortsTakeEveryParameterAsText) {
    const soap::InterfaceInfo& soapPort = ravex::typeinfo::SiviraFullWebServiceSoap;
    ASSERT_EQ(soapPort.operations.size(), 27u);
    for (const soap::InterfaceInfo* port :
         {&ravex::typeinfo::SiviraFullWebServiceHttpGet, &ravex::typeinfo::SiviraFullWebServiceHttpPost}) {
        ASSERT_EQ(port->operations.size(), 11u);
        for (const auto& op : port->operations) {
            for (const auto& p : op.params)
                EXPECT_EQ(p.kind, soap::WireKind::String) << op.name << "." << p.name;
            auto same = std::find_if(soapPort.operations.begin(), soapPort.operations.end(),
                                     [&](const auto& o) { return o.name == op.name; });
            ASSERT_NE(same, soapPort.operations.end()) << op.name;
            EXPECT_EQ(same->params.size(), op.params.size()) << op.name;
        }
        EXPECT_EQ(port->operations[2].resultType, &ravex::typeinfo::Retorno); // Autenticar: the element
        EXPECT_EQ(port->operations[6].resultType, &ravex::typeinfo::ArrayOfAnomalia);
        EXPECT_EQ(port->operations[3].resultKind, soap::WireKind::None); // GravarLog
    }
    const auto& reservas = soapPort.operations[4];
    EXPECT_EQ(reservas.name, "sgrRetornaReservasCliente");
    EXPECT_EQ(reservas.params[3].kind, soap::WireKind::Int);
    EXPECT_EQ(reservas.params[4].kind, soap::WireKind::DateTime);
    EXPECT_EQ(soapPort.operations[5].resultType, &ravex::typeinfo::Retorno_Type);
    EXPECT_EQ(soapPort.operations[20].resultType, &ravex::typeinfo::ArrayOfAnomalia_Type);
    EXPECT_EQ(soapPort.operations[12].resultKind, soap::WireKind::None);
    const auto& applyUpdates = contracts::WS_CEP::typeinfo::IKWLCep.operations[0];
    EXPECT_EQ(applyUpdates.params[3].mode, soap::ParamMode::InOut);
    EXPECT_EQ(applyUpdates.params[4].mode, soap::ParamMode::Out);
}

} // namespace
