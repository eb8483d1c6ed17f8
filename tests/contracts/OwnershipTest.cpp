// Built with AddressSanitizer: a leak, a double free or a use after free fails the run.
#include "contracts/partners/ApisulLog.h"
#include "contracts/partners/WSIntegracaoRavex.h"
#include "contracts/partners/WS_PamCard.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace ravex = contracts::WSIntegracaoRavex;
namespace apisul = contracts::ApisulLog;
namespace pamcard = contracts::WS_PamCard;

std::vector<std::string> freed;

// Records when a list element goes, so the tests see what a message frees and in which order.
class TracedField : public pamcard::fieldTO {
public:
    explicit TracedField(std::string name) { Setkey(std::move(name)); }
    ~TracedField() override { freed.push_back(key()); }
};

class TracedTable1 : public ravex::Table1 {
public:
    explicit TracedTable1(std::string name) { SetCDMONIT(std::move(name)); }
    ~TracedTable1() override { freed.push_back(CDMONIT()); }
};

template <class Base> class Traced : public Base {
public:
    explicit Traced(std::string name) : name_(std::move(name)) {}
    ~Traced() override { freed.push_back(name_); }

private:
    std::string name_;
};

soap::TXSDecimal* Dec(const char* text) {
    return new soap::TXSDecimal(text);
}
soap::TXSDateTime* When(const char* text) {
    return new soap::TXSDateTime(text);
}

TEST(Ownership, AListWithAnEmptySlotFreesTheOthersInOrder) {
    freed.clear();
    {
        pamcard::requestTO request;
        request.Setfields({new TracedField("first"), nullptr, new TracedField("third")});
        EXPECT_TRUE(request.fields_Specified());
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"first", "third"}));
}

TEST(Ownership, AReplacedObjectStaysTheCallersAndOnlyTheLastOneIsFreed) {
    auto* first = Dec("1.5");
    auto* firstList = new TracedField("replaced list element");
    freed.clear();
    {
        ravex::Viagem viagem;
        viagem.SetPeso(first);
        viagem.SetPeso(Dec("2.5"));
        ravex::ArrayOfEntrega entregas{new ravex::Entrega};
        viagem.SetEntregas(entregas);

        pamcard::requestTO request;
        request.Setfields({firstList});
        request.Setfields({new TracedField("kept")});
    }
    EXPECT_EQ(first->DecimalString(), "1.5");
    EXPECT_EQ(freed, (std::vector<std::string>{"kept"}));
    delete first;
    delete firstList;
}

TEST(Ownership, DestroyingATripFreesTheWholeTree) {
    auto* viagem = new ravex::Viagem;
    ravex::ArrayOfEntrega entregas;
    for (int e = 0; e < 2; ++e) {
        auto* entrega = new ravex::Entrega;
        ravex::ArrayOfNotaFiscal notas;
        for (int n = 0; n < 2; ++n) {
            auto* nota = new ravex::NotaFiscal;
            ravex::ArrayOfItem itens{nullptr};
            for (int i = 0; i < 2; ++i) {
                auto* item = new ravex::Item;
                for (const char* m : {"Quantidade", "ValorUnitario", "PesoUnitario", "PesoTotalBruto",
                                      "PesoTotalLiquido", "PesoLiquidoUnitario", "CubagemUnitaria"})
                    soap::Member(*item, m).SetObject(Dec("1"));
                item->SetValidoAte(When("2024-01-01T00:00:00"));
                item->SetFabricadoEm(When("2023-01-01T00:00:00"));
                itens.push_back(item);
            }
            nota->SetItens(itens);
            nota->SetEstimativaInicio(When("2024-01-01T08:00:00"));
            nota->SetPeso(Dec("10"));
            notas.push_back(nota);
        }
        entrega->SetNotasFiscais(notas);
        entrega->SetLatitude(Dec("-27.1"));
        entrega->SetEstimativaFim(When("2024-01-02T08:00:00"));
        entregas.push_back(entrega);
    }
    viagem->SetEntregas(entregas);
    viagem->SetInicioPreFrio(When("2024-01-01T06:00:00"));
    viagem->SetCubagem(Dec("3"));
    // Destroyed through the base, as the run time holds it.
    std::unique_ptr<soap::TRemotable> owner(viagem);
    owner.reset();
    // AddressSanitizer is the assertion: this binary is built with it and leak detection on, so a
    // node left behind, freed twice or read after its free fails the run.
    SUCCEED();
}

TEST(Ownership, AnElementClassInstanceFreesWhatItsTypeWould) {
    freed.clear();
    {
        std::unique_ptr<soap::TRemotable> element(new ravex::sgrRetornaReservasClienteResult);
        auto* reservas = new ravex::sgrRetornaReservasCliente;
        auto* row = new TracedTable1("row 1");
        row->SetDTINCL(When("2024-01-01T00:00:00"));
        row->SetDTPREVORIG(When("2024-01-01T01:00:00"));
        row->SetDTPREVCHEGADA(When("2024-01-01T02:00:00"));
        row->SetDTULTPOS(When("2024-01-01T03:00:00"));
        reservas->SetTable({row, nullptr, new TracedTable1("row 3")});
        static_cast<ravex::sgrRetornaReservasClienteResult&>(*element).SetsgrRetornaReservasCliente(reservas);
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"row 1", "row 3"}));
}

TEST(Ownership, ANestedListOfTheSameTypeIsFreedToTheBottom) {
    auto* outer = new apisul::SMPPontoDocumentoSMPModeloIntegracao;
    auto* middle = new apisul::SMPPontoDocumentoSMPModeloIntegracao_Type;
    auto* inner = new apisul::SMPPontoDocumentoSMPModeloIntegracao_Type;
    inner->SetValor(Dec("9.99"));
    middle->SetListDocumentoSMP({inner, nullptr});
    middle->SetValor(Dec("1"));
    outer->SetListDocumentoSMP({nullptr, middle});
    delete outer;

    apisul::SMPModeloIntegracao smp;
    smp.SetMotoristas({new apisul::MotoristaModeloIntegracao_Type, new apisul::MotoristaModeloIntegracao});
    smp.SetPontos({new apisul::SMPPontoModeloIntegracao_Type});
    smp.SetDataInicioViagem(When("2024-05-01T00:00:00"));
    apisul::SMPPontoReprogramacaoModeloIntegracao reprogramado;
    reprogramado.SetCoordenadas({new apisul::Coordenada_Type, nullptr});
    reprogramado.SetJanelaFinal(When("2024-05-01T10:00:00"));
    // AddressSanitizer is the assertion: the lists above, with their null entries, are freed at the
    // end of the scope, and a leak, a double free or a use after free fails the run.
    SUCCEED();
}

TEST(Ownership, ListsGoFirstInMemberOrderThenTheObjectsHeld) {
    freed.clear();
    {
        apisul::SMPModeloIntegracao smp;
        smp.SetDataInicioViagem(new Traced<soap::TXSDateTime>("DataInicioViagem"));
        smp.SetVeiculos({new Traced<apisul::VeiculoModeloIntegracao_Type>("Veiculos[0]")});
        smp.SetRastreadores({new Traced<apisul::RastreadorModeloIntegracao_Type>("Rastreadores[0]")});
        smp.SetPontos({new Traced<apisul::SMPPontoModeloIntegracao_Type>("Pontos[0]"), nullptr,
                       new Traced<apisul::SMPPontoModeloIntegracao_Type>("Pontos[2]")});
        smp.SetMotoristas({new Traced<apisul::MotoristaModeloIntegracao_Type>("Motoristas[0]"),
                           new Traced<apisul::MotoristaModeloIntegracao_Type>("Motoristas[1]")});
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"Motoristas[0]", "Motoristas[1]", "Pontos[0]", "Pontos[2]",
                                               "Rastreadores[0]", "Veiculos[0]", "DataInicioViagem"}));

    freed.clear();
    { // a derived type frees its own members, then its base's
        apisul::SMPPontoReprogramacaoModeloIntegracao ponto;
        ponto.SetPrevisaoChegada(new Traced<soap::TXSDateTime>("PrevisaoChegada"));
        ponto.SetJanelaInicial(new Traced<soap::TXSDateTime>("JanelaInicial"));
        ponto.SetCargas({new Traced<apisul::SMPPontoCargaModeloIntegracao_Type>("Cargas[0]")});
    }
    EXPECT_EQ(freed, (std::vector<std::string>{"Cargas[0]", "JanelaInicial", "PrevisaoChegada"}));
}

TEST(Ownership, ADocumentHeldElsewhereOutlivesTheMessage) {
    auto schema = std::make_shared<soap::XMLDocument>("<xs:schema/>");
    {
        auto* result = new ravex::sgrAdicionarProgramacaoResult;
        auto* dataset = new ravex::ReturnDataset;
        dataset->Setschema(schema);
        result->SetReturnDataset(dataset);
        EXPECT_EQ(schema.use_count(), 2);
        delete result;
    }
    EXPECT_EQ(schema.use_count(), 1);
    EXPECT_EQ(schema->XML(), "<xs:schema/>");
}

} // namespace
