// The layouts of 2012 (COD_VER 006 and 005): their records against their parents', their windows and
// factory entries, block 1 without movement, and the reminder of record 1010 after a generated file
// only, through the window's button.
#include "efd/v005-009/Exportadores.h"
#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD209B.h"
#include "efd/v010-014/Leiautes.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Keeps the block E rules of the substitution's assessment (E210, E220, E250) alone.
void soDaSubstituicao(std::vector<efdtest::RegraBlocoE>& regras) {
    std::erase_if(regras, [](const efdtest::RegraBlocoE& r) {
        return r.regra.rfind("E210 ", 0) != 0 && r.regra.rfind("E220 ", 0) != 0 && r.regra.rfind("E250 ", 0) != 0;
    });
}

// The record codes a layout declares a source of.
std::vector<std::string> registrosDe(const efd::Layout& l) {
    std::vector<std::string> out;
    for (const auto& fonte : l.fontes())
        if (const std::string& c = l.registro(fonte).codigo; c.size() == 4) out.push_back(c);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// 2.0.9B writes 2.0.11's records but 1010; 2.0.4B 2.0.9B's but D195 (the transport documents'
// observations came in July 2012). Under C100, 2.0.4B writes C113 to C115 right after C110, which
// keeps the rest of its children.
TEST(Leiautes2012, TheRecordsAndTheirPlaces) {
    const efd::Layout& l006 = efd209B::Leiaute209B();
    const efd::Layout& l005 = efd204B::Leiaute204B();
    EXPECT_EQ(l006.codVer(), "006");
    EXPECT_EQ(l005.codVer(), "005");
    std::vector<std::string> esperados = registrosDe(efd211::Leiaute211());
    std::erase(esperados, std::string("1010"));
    EXPECT_EQ(registrosDe(l006), esperados);
    std::erase(esperados, std::string("D195"));
    EXPECT_EQ(registrosDe(l005), esperados);
    const auto& c100 = l005.registro("Q_RegistroC100").filhos;
    const auto c110 = std::find(c100.begin(), c100.end(), "Q_RegistroC110");
    ASSERT_NE(c110, c100.end());
    ASSERT_LT(c110 + 3, c100.end());
    EXPECT_EQ((std::vector<std::string>(c110, c110 + 4)),
              (std::vector<std::string>{"Q_RegistroC110", "Q_RegistroC113", "Q_RegistroC114", "Q_RegistroC115"}));
    for (const char* fonte : {"Q_RegistroC113", "Q_RegistroC114", "Q_RegistroC115"}) {
        const auto& sobC110 = l005.registro("Q_RegistroC110").filhos;
        EXPECT_EQ(std::count(sobC110.begin(), sobC110.end(), fonte), 0) << fonte;
        const auto& de006 = l006.registro("Q_RegistroC110").filhos;
        EXPECT_EQ(std::count(de006.begin(), de006.end(), fonte), 1) << fonte;
    }
}

// "006" and "005" start their windows with six arguments.
TEST(Leiautes2012, TheFactoryEntries) {
    exportacao::Fabrica f;
    efd::v005::RegistraExportadores(f);
    for (const auto& [codigo, janela] : {std::pair{"006", "TF_ExportacaoEFD209B"}, std::pair{"005", "TF_ExportacaoEFD204B"}}) {
        const exportacao::Entrada* e = f.EFD(codigo);
        ASSERT_NE(e, nullptr) << codigo;
        EXPECT_EQ(e->formulario, janela);
        EXPECT_EQ(e->forma, exportacao::Forma::Create6);
    }
}

class Leiautes2012Test : public efdtest::Mes316Test {
protected:
    Leiautes2012Test()
        : Mes316Test("efd2012_", ", norda_fis.conta_contabil, norda_fin.pdv, norda_mat.almoxarifado,"
                                 " norda_fis.historico_icms, norda_fis.tabela_obrigacao_icms, norda_fis.cte,"
                                 " norda_ven.invoice, norda_ven.ordem_venda") {}

    void SetUp() override {
        Mes316Test::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        Mes316Test::TearDown();
    }
    template <class J> J* janela(int id, const std::string& caminho) {
        return ui::CreateForm<J>(nullptr, 1, id, *text::strToDateTime(inicio()), *text::strToDateTime(fim()), caminho);
    }
    static void clica(ui::SpeedButton* b) { static_cast<QToolButton*>(b)->click(); }

    ui::ScriptedDialogs dialogs;
    std::function<void(ui::Object*, const std::exception&)> anterior;
    std::vector<std::string> erros;
};

// A month without exports, values added or contingency forms: block 1 is its opener without movement
// and its closer, in both layouts.
TEST_F(Leiautes2012Test, Block1WithoutMovement) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    for (const efd::Layout* l : {&efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        std::vector<std::string> bloco1;
        for (const auto& linha : efdtest::Linhas(a))
            if (linha[0][0] == '1') bloco1.push_back(linha[0] + "|" + linha[1]);
        EXPECT_EQ(bloco1, (std::vector<std::string>{"1001|1", "1990|2"}));
    }
}

// An NFC-e sold to an identified customer: 2.0.11 to 2.0.4B write it in C100 as an NF-e with its
// participant, and 0150 declares that participant.
TEST_F(Leiautes2012Test, TheCustomerOfAnNfceIsDeclared) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    const long cliente = fx.entidade({.tipo = 'F', .nome = "CONSUMIDOR IDENTIFICADO"});
    fx.notaSaida({.entidade = cliente, .modelo = "65", .serie = "2", .emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    for (const efd::Layout* l : {&efd211::Leiaute211(), &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        std::vector<std::string> notas, participantes;
        for (const auto& x : linhas(a, "C100")) notas.push_back(x.at(4) + "|" + x.at(3));
        for (const auto& x : linhas(a, "0150")) participantes.push_back(x.at(1));
        EXPECT_EQ(notas, (std::vector<std::string>{"55|" + std::to_string(cliente)}));
        EXPECT_EQ(participantes, (std::vector<std::string>{std::to_string(cliente)}));
        EXPECT_EQ(efdtest::NaoDeclarados(a), std::vector<std::string>{});
    }
}

// A participant's name of 70 characters is written whole in 2015 to 2012 (NOME holds 100); its
// address of 70 is cut to the 60 END holds; its district of 60 (all the entity keeps) whole.
TEST_F(Leiautes2012Test, AParticipantsLongNameIsWrittenWhole) {
    const std::string nome = "DISTRIBUIDORA DE CARNES E DERIVADOS DO CENTRO OESTE BRASILEIRO LTDA 22";
    const std::string endereco = "RODOVIA BR 163 KM 12 LOTEAMENTO INDUSTRIAL NORTE GALPAO 7 BLOCO B SALA";
    const std::string bairro = "DISTRITO INDUSTRIAL DE CAMPO GRANDE MATO GROSSO DO SUL CENTR";
    ASSERT_EQ(nome.size(), 70u);
    ASSERT_EQ(endereco.size(), 70u);
    ASSERT_EQ(bairro.size(), 60u);
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    const long fornecedor = fx.entidade({.nome = nome});
    exec("UPDATE norda_ven.entidade SET endereco = '" + endereco + "', bairro = '" + bairro +
         "' WHERE codigo_entidade = " + std::to_string(fornecedor));
    fx.notaEntrada({.entidade = fornecedor, .emissao = "2012-09-05"}).item();
    const int id = insereApuracao();
    for (const efd::Layout* l : {&efd214::Leiaute214(), &efd213::Leiaute213(), &efd211::Leiaute211(),
                                 &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        std::vector<std::vector<std::string>> participante;
        for (const auto& x : linhas(a, "0150"))
            if (x.at(1) == std::to_string(fornecedor)) participante.push_back({x.at(2), x.at(9), x.at(12)});
        EXPECT_EQ(participante,
                  (std::vector<std::vector<std::string>>{{nome, endereco.substr(0, 60), bairro}}));
    }
}

// The book observation of an outgoing NFC-e, which no C195 names: 0460 does not declare it in 2016
// to 2012, beside the sale's own, which C195 names.
TEST_F(Leiautes2012Test, TheObservationOfAnNfceIsNotDeclared) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item().observacao("VENDA A PRAZO");
    fx.notaSaida({.modelo = "65", .serie = "2", .emissao = "2012-09-11"}).item().observacao("ICMS DIFERIDO");
    const int id = insereApuracao();
    for (const efd::Layout* l : {&efd218::Leiaute218(), &efd214::Leiaute214(), &efd213::Leiaute213(),
                                 &efd211::Leiaute211(), &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        std::vector<std::string> declaradas, nomeadas;
        for (const auto& x : linhas(a, "0460")) declaradas.push_back(x.at(2));
        for (const auto& x : linhas(a, "C195")) nomeadas.push_back(x.at(2));
        EXPECT_EQ(declaradas, (std::vector<std::string>{"VENDA A PRAZO"}));
        EXPECT_EQ(nomeadas, (std::vector<std::string>{"VENDA A PRAZO"}));
    }
}

// The participants an earlier run left in key 13 (an inventory's owner of 2015): 2014 to 2012 clear
// the key at their start, as the layouts that fill it do, so 0150 declares only whom the file names.
TEST_F(Leiautes2012Test, AParticipantAnEarlierRunListedIsNotDeclared) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    const long cliente = fx.entidade({.nome = "CLIENTE DO MES LTDA"});
    const long dono = fx.entidade({.nome = "ARMAZEM DE TERCEIROS LTDA"});
    fx.notaSaida({.entidade = cliente, .emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    for (const efd::Layout* l :
         {&efd213::Leiaute213(), &efd211::Leiaute211(), &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (13, " + std::to_string(dono) + ")");
        const std::string a = gera(id);
        std::vector<std::string> participantes;
        for (const auto& x : linhas(a, "0150")) participantes.push_back(x.at(1));
        EXPECT_EQ(participantes, (std::vector<std::string>{std::to_string(cliente)}));
        EXPECT_EQ(efdtest::ParticipantesSemUso(efdtest::Linhas(a)).size(), 0u);
    }
}

// Block 1 of a month with a CT-e the company issued from Dourados (a value added in the state) and an
// export whose only note of the month was cancelled: 2.0.11 writes the CT-e's 1400 and no 1100;
// 2.0.9B neither (no CT-e in 1400), so its block 1 has no movement. 2.0.4B takes the export when the
// assessment counts cancelled notes in the exports, its 1100 with the note's 1105 (the guide asks for
// one at least under each 1100), and else neither, as 2.0.9B; 2.0.9B takes it in no case.
TEST_F(Leiautes2012Test, Block1ValueAddedAndExportsByLayout) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item();
    const long cte = fx.notaSaida({.modelo = "57", .emissao = "2012-09-09"})
                         .item({.quantidade = "1", .valorUnitario = "850.00"})
                         .id();
    exec("UPDATE norda_nfe.nota_fiscal SET id_cidade_origem = 2 WHERE id_nota_fiscal = " + std::to_string(cte));
    exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida) VALUES (1, " + std::to_string(cte) + ")");
    const long exportada = fx.notaSaida({.uf = "SP", .emissao = "2012-09-05", .situacao = testsupport::Situacao::Cancelada})
                               .item({.quantidade = "100", .valorUnitario = "21.00", .cfop = "7101"})
                               .id();
    exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao, codigo_pais) VALUES (71, " +
         std::to_string(exportada) + ", 'F', 160)");
    exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re, numero_declaracao_exp,"
         " data_bl, data_averbacao_sd, numero_bl, tipo_declaracao_exp, data_declaracao_exp, id_ordem_venda) VALUES"
         " (51, 1, '12/0912345-001', '2120912345', '2012-09-12', '2012-10-02', 'BL-778812', 0, '2012-09-08', 71)");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao, exportacao_indireta)"
         " VALUES (61, 51, 71, 'F', 0)");
    const int id = insereApuracao();
    const std::vector<std::tuple<const efd::Layout*, int, std::vector<std::string>>> casos = {
        {&efd211::Leiaute211(), 0, {"1001|0", "1010|N", "1400|P00001", "1990|4"}},
        {&efd209B::Leiaute209B(), 0, {"1001|1", "1990|2"}},
        {&efd209B::Leiaute209B(), 1, {"1001|1", "1990|2"}},
        {&efd204B::Leiaute204B(), 0, {"1001|1", "1990|2"}},
        {&efd204B::Leiaute204B(), 1, {"1001|0", "1100|0", "1105|55", "1990|4"}},
    };
    for (const auto& [l, canceladas, esperado] : casos) {
        SCOPED_TRACE(l->codVer() + " " + std::to_string(canceladas));
        exec("UPDATE norda_fis.apuracao_icms SET considera_nota_cancelada_1100 = " + std::to_string(canceladas) +
             " WHERE id_apuracao_icms = " + std::to_string(id));
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        std::vector<std::string> bloco1;
        for (const auto& linha : efdtest::Linhas(a))
            if (linha[0][0] == '1') bloco1.push_back(linha[0] + "|" + linha[1]);
        EXPECT_EQ(bloco1, esperado);
    }
}

// Block E of the layouts that code an adjustment by the company's state and its history's kind (2013
// and both of 2012), in a month with an item of each kind and a reversed deduction, and the state's
// substitution with another credit, a debit's reversal, another debit, a deduction and a reversed
// deduction, assessed and closed by the run. E111: every item of the five kinds the assessment counts
// under its kind's code of the own ICMS, the deduction too (2.0.4B as well); no line of the reversed
// deduction, which the run counts in no figure and the table has no kind for. E210: the other credits
// with the debit's reversal, as E220 codes them (2.0.9B too). E220 likewise lists the five kinds
// under the ST's codes and not the reversed deduction (2.0.13 too, which codes by the ST row's
// state). Block E then ties by every rule of the guide; in 2.0.13, whose E111 takes the items' own
// codes, the substitution's rules.
TEST_F(Leiautes2012Test, BlockEByTheKindOfItsHistory) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    efdtest::AjustesApuracao aj(database);
    aj.item(id, {.id = 901, .codigo = "MS000010", .valor = "10.00"});
    aj.item(id, {.id = 902, .codigo = "MS010010", .valor = "2.00", .tipoHistorico = 'C', .estorno = 1});
    aj.item(id, {.id = 903, .codigo = "MS020010", .valor = "5.00", .tipoHistorico = 'C'});
    aj.item(id, {.id = 904, .codigo = "MS030010", .valor = "1.00", .estorno = 1});
    aj.item(id, {.id = 905, .codigo = "MS040010", .valor = "3.00", .tipoHistorico = 'E'});
    aj.item(id, {.id = 906, .codigo = "MS040020", .valor = "0.50", .tipoHistorico = 'E', .estorno = 1});
    aj.obrigacaoIcms();
    aj.st(id, {.id = 51, .uf = "MS", .vencimento = "2012-10-10"});
    for (const auto& [item, tipo, estorno, valor] :
         {std::tuple{911, "C", 0, "4.00"}, std::tuple{912, "D", 1, "1.00"}, std::tuple{913, "D", 0, "6.00"},
          std::tuple{914, "E", 0, "0.50"}, std::tuple{915, "E", 1, "0.25"}}) {
        const std::string h = std::to_string(item);
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
             " VALUES (" + h + ", 'HISTORICO ST " + h + "', '" + tipo + "', " + std::to_string(estorno) + ", 0, 1)");
        exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st,"
             " id_historico_icms, codigo_ajuste, valor) VALUES (" + h + ", 51, " + h + ", 'MS100001', " + valor + ")");
    }
    efd010test::ApuraEFecha(database, id, "2012-09");
    const std::vector<std::string> esperadas = {"E111|MS009999|HISTORICO 901|10,00|", "E111|MS019999|HISTORICO 902|2,00|",
                                                "E111|MS029999|HISTORICO 903|5,00|", "E111|MS039999|HISTORICO 904|1,00|",
                                                "E111|MS049999|HISTORICO 905|3,00|"};
    for (const efd::Layout* l :
         {&efd213::Leiaute213(), &efd211::Leiaute211(), &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        const bool codigosDosItens = l == &efd213::Leiaute213();
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        std::vector<std::string> e111;
        for (const auto& linha : efdtest::Linhas(a))
            if (linha[0] == "E111") {
                std::string t;
                for (const auto& c : linha) t += c + "|";
                e111.push_back(t);
            }
        if (!codigosDosItens) {
            EXPECT_EQ(e111, esperadas);
        }
        std::vector<std::string> st;
        for (const auto& linha : efdtest::Linhas(a))
            if (linha[0] == "E210")
                st.push_back(linha[5] + "|" + linha[6] + "|" + linha[8] + "|" + linha[11] + "|" + linha[12]);
            else if (linha[0] == "E220") st.push_back(linha[1] + "|" + linha[3]);
        EXPECT_EQ(st, (std::vector<std::string>{"5,00|0,00|6,00|0,50|0,50", "MS129999|4,00", "MS139999|1,00",
                                                "MS109999|6,00", "MS149999|0,50"}));
        auto regras = efdtest::RegrasBlocoE(a);
        if (codigosDosItens) soDaSubstituicao(regras);
        EXPECT_FALSE(regras.empty());
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    }
}

// A debit of the state's substitution paid outside the assessment (an extra-assessment history) beside
// another debit, assessed and closed by the run: E210 takes it among the other debits and E220 lists
// it under the other debits' code, so the month's balance, tax to pay and guide carry it too, in
// every layout of 2012 and 2013 (the shape of every later one's E210 and E220).
TEST_F(Leiautes2012Test, AnExtraAssessmentSubstitutionDebitIsInTheBalance) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    efdtest::AjustesApuracao aj(database);
    aj.obrigacaoIcms();
    aj.st(id, {.id = 51, .uf = "MS", .vencimento = "2012-10-10"});
    for (const auto& [item, extra, valor] : {std::tuple{921, 0, "6.00"}, std::tuple{922, 1, "2.50"}}) {
        const std::string h = std::to_string(item);
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
             " VALUES (" + h + ", 'HISTORICO ST " + h + "', 'D', 0, " + std::to_string(extra) + ", 1)");
        exec("INSERT INTO norda_fis.apuracao_icms_st_item (id_apuracao_icms_st_item, id_apuracao_icms_st,"
             " id_historico_icms, codigo_ajuste, valor) VALUES (" + h + ", 51, " + h + ", 'MS100001', " + valor + ")");
    }
    efd010test::ApuraEFecha(database, id, "2012-09");
    EXPECT_EQ(value("SELECT saldo_devedor || ' ' || imposto_recolher FROM norda_fis.apuracao_icms_st"
                    " WHERE id_apuracao_icms_st = 51"),
              "8.50 8.50");
    for (const efd::Layout* l :
         {&efd213::Leiaute213(), &efd211::Leiaute211(), &efd209B::Leiaute209B(), &efd204B::Leiaute204B()}) {
        SCOPED_TRACE(l->codVer());
        usaLeiaute(*l, "2012-09-01");
        const std::string a = gera(id);
        std::vector<std::string> st;
        for (const auto& linha : efdtest::Linhas(a))
            if (linha[0] == "E210") st.push_back(linha[8] + "|" + linha[10] + "|" + linha[12]);
            else if (linha[0] == "E220" || linha[0] == "E250") st.push_back(linha[0] + "|" + linha[2] + "|" + linha[3]);
        EXPECT_EQ(st, (std::vector<std::string>{"8,50|8,50|8,50", "E220|HISTORICO ST 921|6,00",
                                                "E220|HISTORICO ST 922|2,50", "E250|8,50|10102012"}));
        auto regras = efdtest::RegrasBlocoE(a);
        soDaSubstituicao(regras);
        EXPECT_FALSE(regras.empty());
        EXPECT_TRUE(efdtest::TodasIguais(regras)) << efdtest::TabelaRegras(regras);
    }
}

// The 2.0.9B window: its caption, form and size; after a generated file the reminder of 1010, once,
// after the inconsistency question and before the closing message; a failed run shows none. The
// 2.0.4B window shows no reminder.
TEST_F(Leiautes2012Test, TheReminderAfterAGeneratedFileOnly) {
    usaLeiaute(efd209B::Leiaute209B(), "2012-09-01");
    empresaPrincipal();
    fx.notaSaida({.emissao = "2012-09-10"}).item();
    const int id = insereApuracao();
    const std::string caminho = (pasta / "EFD.txt").string();
    auto* f = janela<TF_ExportacaoEFD209B>(id, caminho);
    EXPECT_EQ(f->Caption(), "Escrituração Fiscal Digital - V. 2.0.9B");
    EXPECT_EQ(f->Name(), "F_ExportacaoEFD209B");
    EXPECT_EQ(f->Width(), 835);
    EXPECT_EQ(f->Height(), 350);
    EXPECT_EQ(f->CheckBox1, f->chkRegistroH010);
    f->Show();
    EXPECT_FALSE(f->cxRadioGroup2ValorUnitario->Visible());
    f->CheckBox2->SetChecked(true);
    EXPECT_FALSE(f->cxRadioGroup2ValorUnitario->Visible());
    EXPECT_FALSE(f->lblValorUnitarioBaseado->Visible());
    f->CheckBox2->SetChecked(false);
    EXPECT_EQ(std::string(kLembrete1010),
              "Atenção: após importar este arquivo no validador, \rpreencher as informações referente ao Registro "
              "1010 na Guia \r\"Escrituração/SPED - Escrituração Fiscal Digital/Informações Gerais/\rObrigatoriedade "
              "de Registro do Bloco 1\". \rDepois disso este arquivo estará apto para ser validado!");
    dialogs.expectInformation(kLembrete1010).buttons(ui::mbOK);
    dialogs.expectInformation("Processamento Concluído!");
    clica(f->B_Imprime);
    EXPECT_TRUE(erros.empty());
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(testsupport::readFile(caminho).rfind("|0000|006|0|01092012|30092012|", 0), 0u);
    // Without the company's address: the two messages of the failure, no reminder.
    const std::string cep = value("SELECT cep FROM norda_fis.empresa WHERE codigo_empresa = 1");
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    dialogs.expectError(efd316::kSemConfiguracao);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    clica(f->B_Imprime);
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    f->Free();

    exec("UPDATE norda_fis.empresa SET cep = '" + cep + "' WHERE codigo_empresa = 1");
    usaLeiaute(efd204B::Leiaute204B(), "2012-09-01");
    auto* g = janela<TF_ExportacaoEFD204B>(id, caminho);
    EXPECT_EQ(g->Caption(), "Escrituração Fiscal Digital - V. 2.0.4B");
    EXPECT_EQ(g->Name(), "F_ExportacaoEFD204B");
    g->Show();
    dialogs.expectInformation("Processamento Concluído!");
    clica(g->B_Imprime);
    EXPECT_EQ(g->Resultado(), frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(testsupport::readFile(caminho).rfind("|0000|005|", 0), 0u);
    g->Free();
    EXPECT_TRUE(erros.empty());
}

} // namespace
