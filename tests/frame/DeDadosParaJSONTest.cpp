// The boleto mapping lists as the load step builds them and the unload step frees them.
#include "frame/UDeDadosParaJSON.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace frame;

class DeDadosParaJSONTest : public ::testing::Test {
protected:
    void SetUp() override { IniciaDeDadosParaJSON(); }
    void TearDown() override { FinalizaDeDadosParaJSON(); }
};

TEST_F(DeDadosParaJSONTest, TheFiveListsHoldTheirEntriesInOrder) {
    struct Caso {
        const TListaMapeamento* lista;
        int entradas;
        const char* primeira;
        const char* ultima;
    };
    for (const auto& c : {Caso{CamposBoleto, 58, "LOCAL_PAGAMENTO", ""},
                          Caso{CamposImpressao, 1, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO"},
                          Caso{CamposCedente, 11, "CedenteRazaoSocial", "CedenteEmail"},
                          Caso{CamposConta, 10, "ContaCodigoBanco", "ContaImpressaoAtualizada"},
                          Caso{CamposConvenio, 15, "ConvenioNumero", "ConvenioNossoNumeroBanco"}}) {
        SCOPED_TRACE(c.primeira);
        ASSERT_NE(c.lista, nullptr);
        ASSERT_EQ(c.lista->Count(), c.entradas);
        EXPECT_EQ(c.lista->Strings(0), c.primeira);
        EXPECT_EQ(c.lista->Strings(c.entradas - 1), c.ultima);
    }
    EXPECT_EQ(CamposBoleto->Objects(57).NomeColunaAPI, "TituloTipoCobranca");
}

TEST_F(DeDadosParaJSONTest, BoletoColumnsTypesAndTheEmptyKey) {
    int comColuna = 0;
    for (int i = 0; i < CamposBoleto->Count(); ++i) {
        const auto& m = CamposBoleto->Objects(i);
        EXPECT_EQ(CamposBoleto->Strings(i), m.NomeColunaDataSet);
        comColuna += !m.NomeColunaDataSet.empty();
        EXPECT_EQ(m.TipoDoCampoJSON,
                  m.NomeColunaDataSet == "VALOR" ? TJSONTipoCampo::tpMoney : TJSONTipoCampo::tpString)
            << m.NomeColunaAPI;
    }
    EXPECT_EQ(comColuna, 32);
    EXPECT_EQ(CamposBoleto->Objects(CamposBoleto->IndexOf("VALOR")).NomeColunaAPI, "TituloValor");
    EXPECT_EQ(CamposBoleto->Objects(CamposBoleto->IndexOf("")).NomeColunaAPI, "TituloCodDesconto");
    EXPECT_EQ(CamposImpressao->Objects(0).NomeColunaAPI, "TipoImpressao");
    EXPECT_EQ(CamposImpressao->Objects(0).TipoDoCampoJSON, TJSONTipoCampo::tpInteger);
}

TEST_F(DeDadosParaJSONTest, KeyedListsCarryOnlyTheirTypes) {
    struct Caso {
        const TListaMapeamento* lista;
        const char* chave;
        TJSONTipoCampo tipo;
    };
    using T = TJSONTipoCampo;
    for (const auto& c :
         {Caso{CamposCedente, "CedenteEnderecoCidadeIBGE", T::tpString},
          Caso{CamposConta, "ContaValidacaoAtiva", T::tpBoolean}, Caso{CamposConta, "ContaCodigoEmpresa", T::tpString},
          Caso{CamposConvenio, "ConvenioReiniciarDiariamente", T::tpBoolean},
          Caso{CamposConvenio, "Conta", T::tpInteger}, Caso{CamposConvenio, "ConvenioDensidaDeRemessa", T::tpInteger},
          Caso{CamposConvenio, "ConvenioEstacao", T::tpString}}) {
        SCOPED_TRACE(c.chave);
        const int i = c.lista->IndexOf(c.chave);
        ASSERT_GE(i, 0);
        EXPECT_EQ(c.lista->Objects(i).TipoDoCampoJSON, c.tipo);
        EXPECT_EQ(c.lista->Objects(i).NomeColunaDataSet, "");
        EXPECT_EQ(c.lista->Objects(i).NomeColunaAPI, "");
    }
}

TEST(DeDadosParaJSONUnload, ClearsEveryReference) {
    IniciaDeDadosParaJSON();
    FinalizaDeDadosParaJSON();
    for (const auto* l : {CamposBoleto, CamposImpressao, CamposCedente, CamposConta, CamposConvenio})
        EXPECT_EQ(l, nullptr);
}

} // namespace
