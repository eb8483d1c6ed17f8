#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "declarations/dime/U_ExportacaoDIME.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using testsupport::readFile;
using Valores = std::vector<std::pair<const char*, std::string>>;

constexpr int kEmpresa = 201;
constexpr int kSegunda = 202;
constexpr int kApuracao = 501;

class DimeTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        anterior = ui::application().OnException;
        ui::application().OnException = [this](ui::Object*, const std::exception& e) { erros.push_back(e.what()); };
        pasta = std::filesystem::temp_directory_path() /
                ("dime_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta);
        for (const char* t :
             {"norda_fin.venda_pdv_nota", "norda_fin.venda_pdv", "norda_mat.item_nota_devolucao",
              "norda_mat.entrada_nota_devolucao", "norda_mat.nota_devolucao", "norda_fis.tributacao_saida",
              "norda_mat.nota_saida", "norda_mat.tributacao_entrada", "norda_mat.nota_entrada",
              "norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada",
              "norda_nfe.nota_fiscal", "norda_fis.apuracao_icms_st", "norda_fis.apuracao_icms_item",
              "norda_fis.apuracao_icms", "norda_fis.historico_icms", "norda_fis.configuracao_exercicio",
              "norda_pec.parametros", "norda_fis.filial"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("SET norda.agora = '2024-04-05 14:03:09'");
        if (value("SELECT count(*) FROM norda_fis.empresa WHERE codigo_empresa = 201") == "0") {
            fx.empresa({.codigo = kEmpresa, .uf = "SC", .razaoSocial = "FRIGORIFICO OESTE CATARINENSE LTDA"});
            const std::string cgc = value("SELECT cgc FROM norda_fis.empresa WHERE codigo_empresa = 201");
            const std::string ie = value("SELECT inscricao_estadual FROM norda_fis.empresa WHERE codigo_empresa = 201");
            fx.empresa({.codigo = kSegunda,
                        .uf = "SC",
                        .razaoSocial = "FRIGORIFICO OESTE CATARINENSE LTDA - UNIDADE CHAPECO",
                        .cnpj = cgc,
                        .inscricao = ie});
        }
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa)"
             " SELECT norda.usuario_sessao(), c FROM unnest(ARRAY[201, 202]) c");
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano, data_inicial,"
             " data_final, valor_saida, valor_entrada, total_debito, total_credito, estorno_credito,"
             " saldo_credor_periodo_anterior, imposto_recolher, saldo_credor_transportar) VALUES"
             " (501, 201, 'P', 3, 2024, '2024-03-01', '2024-03-31', 2000, 1500, 2012.34, 1600, 0, 100, 412.34, 0)");
    }
    void TearDown() override {
        ui::application().OnException = anterior;
        std::filesystem::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    std::string arquivo() const { return (pasta / "DIME.txt").string(); }

    TF_ExportacaoDIME* forma() {
        return ui::application().CreateForm<TF_ExportacaoDIME>(kEmpresa, kApuracao, text::makeDateTime(2024, 3, 1),
                                                              text::makeDateTime(2024, 3, 31), "  " + arquivo() + " ");
    }

    // A row typed into one of the lists.
    static void linha(db::Query& q, const Valores& valores) {
        q.Append();
        for (const auto& [campo, v] : valores) {
            db::Field& f = q.FieldByName(campo);
            if (campo == std::string("DATA"))
                f.AsString(v);
            else
                f.AsVariant(db::Variant(text::Decimal(v)));
        }
        q.Post();
    }

    // Runs the generator as "&Gerar Arquivo" does, the guard left out.
    void gera(TF_ExportacaoDIME& f) { f.B_VisualizaClick(&f); }

    // The lines of the file of a record type.
    std::vector<std::string> linhas(const std::string& tipo) {
        std::vector<std::string> r;
        std::istringstream in(readFile(arquivo()));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.starts_with(tipo)) r.push_back(l);
        }
        return r;
    }

    long entrada(int empresa, const std::string& uf, const std::string& cfop, const std::string& unitario,
                 const std::string& dia = "2024-03-05") {
        const long n = fx.notaEntrada({.empresa = empresa, .uf = uf, .emissao = dia})
                           .item({.valorUnitario = unitario, .cfop = cfop})
                           .id();
        exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" +
             std::to_string(n) + ", '" + dia + "')");
        return n;
    }
    long saida(int empresa, long entidade, const std::string& cfop, const std::string& unitario,
               const std::string& dia = "2024-03-12") {
        const long n = fx.notaSaida({.empresa = empresa, .entidade = entidade, .emissao = dia})
                           .item({.valorUnitario = unitario, .cfop = cfop})
                           .id();
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(n) + ")");
        return n;
    }

    // The month of the golden file: both companies buy and sell in and out of the state, a
    // producer's note whose taxes the books leave out comes from a rural property in Paraná, the
    // month has substitution sales and a complementary note, tax rows of the incoming books, the
    // accountant of the fiscal year, and the assessment's adjustments and substitution balances.
    void mes() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf) VALUES (201, 2024, '2024-01-01', '2024-12-31', 'MARIA DO CARMO SOUZA',"
             " '529.982.247-25')");
        exec("INSERT INTO norda_pec.parametros (codigo_empresa, imprime_imposto_livros) VALUES (201, 0)");
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno) VALUES"
             " (601, 'OUTROS DEBITOS', 'D', 0), (602, 'OUTROS CREDITOS', 'C', 0), (603, 'ESTORNO', 'D', 1)");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " valor) VALUES (701, 501, 601, 12.34), (702, 501, 602, 7.66), (703, 501, 603, 99)");
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida,"
             " saldo_credor_periodo_anterior, imposto_recolher, saldo_credor_transportar) VALUES"
             " (801, 501, 'SC', 45, 5, 40, 0)");

        const long compra = entrada(kEmpresa, "SC", "1101", "25.00");
        // From another state with substitution and the rate difference.
        const long parana = entrada(kEmpresa, "PR", "2102", "30.00", "2024-03-08");
        exec("UPDATE norda_mat.item_entrada SET base_calculo_icms_st = 360, valor_icms_st = 18.36,"
             " valor_icms_diferencial = 15 WHERE id_nota_fiscal = " +
             std::to_string(parana));
        entrada(kSegunda, "SC", "1101", "12.00");
        const long produtor = entrada(kEmpresa, "SC", "1101", "8.00", "2024-03-20");
        exec("INSERT INTO norda_pec.propriedade_rural (id_propriedade_rural, nome, cep) VALUES"
             " (91, 'FAZENDA BOA VISTA', '80010000') ON CONFLICT DO NOTHING");
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE' WHERE id_nota_fiscal = " + std::to_string(produtor));
        exec("UPDATE norda_mat.nota_entrada SET id_propriedade_rural = 91 WHERE sequencial_nota_entrada = " +
             std::to_string(produtor));
        // Cancelled: out of every record.
        const long cancelada = fx.notaEntrada({.empresa = kEmpresa, .emissao = "2024-03-06",
                                               .situacao = testsupport::Situacao::Cancelada})
                                   .item({.cfop = "1101"})
                                   .id();
        exec("INSERT INTO norda_mat.nota_entrada (sequencial_nota_entrada, data_livro) VALUES (" +
             std::to_string(cancelada) + ", '2024-03-06')");

        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (1, 'COMPRA PARA INDUSTRIALIZACAO') ON CONFLICT DO NOTHING");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 1 WHERE id_nota_fiscal = " +
             std::to_string(compra));
        const std::string c = std::to_string(compra);
        exec("INSERT INTO norda_mat.tributacao_entrada (sequencial_nota_entrada, codigo_tipo_imposto,"
             " codigo_tipo_tributacao, base_calculo, imposto_creditado) VALUES"
             " (" + c + ", 11, 1, 1000, 0), (" + c + ", 11, 1, 1000, 0), (" + c + ", 2, 1, 500, 50),"
             " (" + c + ", 1, 5, 0, 30), (" + c + ", 1, 1, 250, 42.5)");

        const long cliente = fx.entidade({.uf = "SC"});
        const long pessoa = fx.entidade({.uf = "SC", .tipo = 'F'});
        const long doParana = fx.entidade({.uf = "PR"});
        for (long e : {cliente, pessoa, doParana})
            exec("INSERT INTO norda_fin.cliente (codigo_cliente) VALUES (" + std::to_string(e) + ")");
        exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, tipo_registro_54)"
             " VALUES (1, 'VENDA', 'I'), (2, 'COMPLEMENTO', 'C') ON CONFLICT DO NOTHING");
        const long venda = saida(kEmpresa, cliente, "5101", "40.00");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1 WHERE id_nota_fiscal = " +
             std::to_string(venda));
        exec("UPDATE norda_ven.item_saida_produto SET tipo_unidade_medida = 'U', base_calculo_icms_st = 480,"
             " valor_icms_st = 13.6 WHERE id_nota_fiscal = " +
             std::to_string(venda));
        saida(kEmpresa, doParana, "6101", "50.00", "2024-03-14");
        const long consumidor = saida(kEmpresa, pessoa, "5101", "10.00", "2024-03-15");
        saida(kSegunda, cliente, "5101", "20.00", "2024-03-18");
        const long complemento = saida(kEmpresa, cliente, "5101", "1.00", "2024-03-25");
        exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 2, finalidade = 2, valor_total = 10"
             " WHERE id_nota_fiscal = " +
             std::to_string(complemento));
        exec("INSERT INTO norda_fis.tributacao_saida (sequencial_nota_saida, codigo_tipo_imposto,"
             " codigo_tipo_tributacao, base_calculo, imposto_debitado) VALUES (" +
             std::to_string(complemento) + ", 1, 1, 10, 1.7), (" + std::to_string(complemento) + ", 2, 1, 10, 0.5)");
        // A member's sale at the counter, taken to a rural property in Rio Grande do Sul.
        exec("INSERT INTO norda_coop.propriedade_rural (id_propriedade_rural, nome, uf) VALUES"
             " (92, 'SITIO DAS ARAUCARIAS', 'RS') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_fin.venda_pdv (id_venda_pdv, id_propriedade_rural) VALUES (1, 92)");
        exec("INSERT INTO norda_fin.venda_pdv_nota (id_venda_pdv, id_nota_fiscal) VALUES (1, " +
             std::to_string(consumidor) + ")");
    }

    void listas(TF_ExportacaoDIME& f) {
        linha(f.Q_Tipo33, {{"ORIGEM", "1"}, {"CODIGO_RECEITA", "1449"}, {"DATA", "10/04/2024"},
                           {"VALOR", "1234.56"}, {"CLASSE", "10014"}, {"ACORDO", "0"}});
        linha(f.Q_Tipo33, {{"ORIGEM", "2"}, {"CODIGO_RECEITA", "1473"}, {"DATA", "20/04/2024"}, {"VALOR", "10.005"}});
        linha(f.Q_Tipo46, {{"IDENT_COD_REG", "123456"}, {"VALOR", "150.12344"}, {"ORIGEM", "1"}});
        linha(f.Q_Tipo46, {{"IDENT_COD_REG", "7"}, {"VALOR", "49.8766"}, {"ORIGEM", "2"}});
        linha(f.Q_Tipo47, {{"COD_MUNICIPIO", "8001"}, {"VALOR_COMPRA", "300"}});
        linha(f.Q_Tipo47, {{"COD_MUNICIPIO", "80071"}, {"VALOR_COMPRA", "200.5"}});
    }
    void complemento(TF_ExportacaoDIME& f) {
        f.CheckBox2->SetChecked(true);
        linha(f.Q_Tipo80, {{"ITEM", "10"}, {"CONTEUDO", "5000"}});
        linha(f.Q_Tipo80, {{"ITEM", "20"}, {"CONTEUDO", "0"}});
        linha(f.Q_Tipo81, {{"ITEM", "110"}, {"CONTEUDO", "1000.5"}});
        linha(f.Q_Tipo84, {{"ITEM", "411"}, {"CONTEUDO", "300"}});
        linha(f.Q_Tipo84, {{"ITEM", "999"}, {"CONTEUDO", "10"}});
    }

    testsupport::Fixture fx;
    ui::ScriptedDialogs dialogs;
    std::vector<std::string> erros;
    std::filesystem::path pasta;

private:
    std::function<void(ui::Object*, const std::exception&)> anterior;
};

// The group's two companies share CNPJ and registration: one establishment, so one declaration, its
// CFOP lines summed over both.
TEST_F(DimeTest, TheMonthOfTwoCompaniesOfOneEstablishmentWithTheListsAndTheComplement) {
    mes();
    auto* f = forma();
    listas(*f);
    complemento(*f);
    dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
    gera(*f);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(f->ProgressBar1->Position(), 0);
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/dime/golden/sc-dois-declarantes.txt"));

    // The layout's lengths: 20 of 79, 21 of 85, 22 and 23 of 145, value items of 24, 98 of 9, 99 of 14.
    for (const auto& [tipo, tamanho] : std::vector<std::pair<std::string, std::size_t>>{
             {"20", 79}, {"21", 85}, {"22", 145}, {"23", 145}, {"24", 24}, {"25", 24}, {"26", 24}, {"30", 24},
             {"32", 24}, {"51", 24}, {"80", 24}, {"84", 24}, {"98", 9}, {"99", 14}})
        for (const std::string& l : linhas(tipo))
            EXPECT_EQ(l.size(), tamanho) << l;
    ASSERT_EQ(linhas("21").size(), 1u);
    EXPECT_EQ(linhas("21")[0].substr(13, 50), std::string("FRIGORIFICO OESTE CATARINENSE LTDA") + std::string(16, ' '));
    EXPECT_EQ(linhas("20")[0].substr(65), "20240405140309");
    // Per CFOP once, the two companies' 1101 purchases and 5101 sales together.
    EXPECT_EQ(linhas("2201").size(), 2u);
    EXPECT_EQ(linhas("2302").size(), 2u);
    const auto r98 = linhas("98"), r99 = linhas("99");
    ASSERT_EQ(r98.size(), 1u);
    ASSERT_EQ(r99.size(), 1u);
    EXPECT_EQ(std::stoi(r99[0].substr(4, 5)), std::stoi(r98[0].substr(4, 5)) + 2);
    EXPECT_TRUE(bytes.ends_with("00001\r\n"));
    f->Free();
}

// Record 30 with the quadro-46 credit: above the debits 120 goes and 140 and 190 come; 999 only while
// the amount to pay exceeds it.
TEST_F(DimeTest, TheSpecialRegimeCreditInTheTaxCalculation) {
    struct Caso {
        const char* dcip;
        std::vector<std::string> esperado;
    };
    for (const Caso& caso :
         {Caso{"2500", {"300901000000000000201234", "300904000000000000201234", "300907500000000000250000",
                        "300905000000000000160000", "300908000000000000410000", "300914000000000000208766",
                        "300919000000000000208766"}},
          Caso{"300", {"300901000000000000201234", "300904000000000000201234", "300907500000000000030000",
                       "300905000000000000160000", "300908000000000000190000", "300912000000000000011234",
                       "300999900000000000011234"}},
          Caso{"", {"300901000000000000201234", "300904000000000000201234", "300905000000000000160000",
                    "300908000000000000160000", "300912000000000000041234", "300999900000000000041234"}}}) {
        auto* f = forma();
        if (*caso.dcip) linha(f->Q_Tipo46, {{"IDENT_COD_REG", "1"}, {"VALOR", caso.dcip}});
        dialogs.expectInformation("Processamento Concluído!");
        gera(*f);
        EXPECT_EQ(linhas("30"), caso.esperado) << caso.dcip;
        f->Free();
    }
}

TEST_F(DimeTest, NoSubstitutionLeavesRecord32OutAndEmptyListsWriteNoneOfTheirRecords) {
    mes();
    auto* f = forma();
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_FALSE(linhas("32").empty());
    for (const char* tipo : {"33", "46", "47", "80"})
        EXPECT_TRUE(linhas(tipo).empty()) << tipo;
    EXPECT_TRUE(linhas("3009075").empty());

    f->RG_SubstitutoTributario->SetItemIndex(1);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_TRUE(linhas("32").empty());
    // SUBSTITUTO_TRIBUTARIO, the tenth option after the registration, name and month.
    EXPECT_EQ(linhas("21")[0].substr(78, 1), "2") << linhas("21")[0];
    f->Free();
}

// Record 32's items of the other two kinds the books list: a return to a supplier (its items through
// the return's entries, the base only where the item has a rate) and loose items of a customer's
// note; a note the books mark returned, or of a category that lists no items, adds nothing.
TEST_F(DimeTest, TheSubstitutionItemsOfReturnsAndLooseItems) {
    exec("INSERT INTO norda_ven.categoria_pedido (sequencial_categoria_pedido, descricao, tipo_registro_54,"
         " registro_54) VALUES (1, 'VENDA', 'I', 1), (3, 'REMESSA SEM ITENS', 'I', 0) ON CONFLICT DO NOTHING");
    const long fornecedor = fx.entidade({.uf = "SC"});
    const long cliente = fx.entidade({.uf = "SC"});
    exec("INSERT INTO norda_mat.fornecedor (id_entidade, situacao) VALUES (" + std::to_string(fornecedor) +
         ", 'A') ON CONFLICT DO NOTHING");
    exec("INSERT INTO norda_fin.cliente (codigo_cliente) VALUES (" + std::to_string(cliente) + ")");
    const long devolucao = saida(kEmpresa, fornecedor, "5202", "1.00");
    const long avulsa = fx.notaSaida({.empresa = kEmpresa, .entidade = cliente, .emissao = "2024-03-21"})
                            .item({.quantidade = "2", .valorUnitario = "30.00", .aliquotaIcms = "17", .servico = true})
                            .id();
    exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + std::to_string(avulsa) + ")");
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 1 WHERE id_nota_fiscal IN (" +
         std::to_string(devolucao) + ", " + std::to_string(avulsa) + ")");
    const std::string material = std::to_string(fx.material({.descricao = "EMBALAGEM DEVOLVIDA"}));
    exec("INSERT INTO norda_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (1, " +
         std::to_string(devolucao) + ")");
    exec("INSERT INTO norda_mat.entrada_nota_devolucao (id_entrada_nota_devolucao, id_nota_devolucao) VALUES (1, 1)");
    exec("INSERT INTO norda_mat.item_nota_devolucao (id_item_nota_devolucao, id_entrada_nota_devolucao,"
         " codigo_material, quantidade, valor_unitario, valor_ipi_nfe, base_calculo_icms, aliquota_icms_nfe,"
         " valor_icms_nfe, base_calculo_icms_st) VALUES (1, 1, " + material + ", 2, 50, 5, 100, 17, 17, 120),"
         " (2, 1, " + material + ", 1, 10, 0, 10, 0, 0, 0)");
    struct Caso {
        const char* oque;
        const char* muda;
        std::vector<std::string> esperado;
    };
    for (const Caso& caso : std::vector<Caso>{
             {"both", "",
              {"321101000000000000017000", "321102000000000000000500", "321104000000000000016000",
               "321105000000000000002720", "321106000000000000012000"}},
             {"the return marked returned in the books",
              "UPDATE norda_mat.nota_saida SET situacao = 'R' WHERE id_nota_fiscal = ",
              {"321101000000000000006000", "321104000000000000006000", "321105000000000000001020"}},
             {"the loose items' category lists no items",
              "UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_pedido = 3 WHERE id_nota_fiscal = ",
              {}}}) {
        if (*caso.muda)
            exec(caso.muda + std::to_string(caso.esperado.empty() ? avulsa : devolucao));
        auto* f = forma();
        dialogs.expectInformation("Processamento Concluído!");
        gera(*f);
        EXPECT_EQ(linhas("32"), caso.esperado) << caso.oque;
        f->Free();
    }
}

// Quadro 03 carries, beside the sums of quadros 01 and 02, their substitution base and tax (053, 054
// of the entries, 103, 104 of the outputs) and the entries' rate difference (057), each line only
// when its sum is above zero.
TEST_F(DimeTest, TheValueSummaryCarriesTheSubstitutionAndRateDifferenceOfItsInvoices) {
    const long compra = entrada(kEmpresa, "PR", "2102", "30.00");
    const long venda = saida(kEmpresa, fx.entidade({.uf = "SC"}), "5101", "40.00");
    const std::vector<std::string> semSubstituicao{"240301000000000000030000", "240302000000000000030000",
                                                   "240303000000000000003600", "240306000000000000040000",
                                                   "240307000000000000040000", "240308000000000000006800"};
    struct Caso {
        const char* oque;
        std::vector<std::string> muda;
        std::vector<std::string> esperado;
    };
    for (const Caso& caso : std::vector<Caso>{
             {"neither invoice under substitution", {}, semSubstituicao},
             {"both under substitution, the purchase with the rate difference",
              {"UPDATE norda_mat.item_entrada SET base_calculo_icms_st = 360, valor_icms_st = 18.36,"
               " valor_icms_diferencial = 15 WHERE id_nota_fiscal = " + std::to_string(compra),
               "UPDATE norda_ven.item_saida_produto SET base_calculo_icms_st = 480, valor_icms_st = 13.6"
               " WHERE id_nota_fiscal = " + std::to_string(venda)},
              {"240301000000000000030000", "240302000000000000030000", "240303000000000000003600",
               "240305300000000000036000", "240305400000000000001836", "240305700000000000001500",
               "240306000000000000040000", "240307000000000000040000", "240308000000000000006800",
               "240310300000000000048000", "240310400000000000001360"}},
             {"the sale alone under substitution",
              {"UPDATE norda_mat.item_entrada SET base_calculo_icms_st = 0, valor_icms_st = 0,"
               " valor_icms_diferencial = 0 WHERE id_nota_fiscal = " + std::to_string(compra)},
              {"240301000000000000030000", "240302000000000000030000", "240303000000000000003600",
               "240306000000000000040000", "240307000000000000040000", "240308000000000000006800",
               "240310300000000000048000", "240310400000000000001360"}}}) {
        for (const std::string& sql : caso.muda)
            exec(sql);
        auto* f = forma();
        dialogs.expectInformation("Processamento Concluído!");
        gera(*f);
        EXPECT_EQ(linhas("24"), caso.esperado) << caso.oque;
        f->Free();
    }
}

// Every refusal comes before any file work: an earlier file at the path stays as it was.
TEST_F(DimeTest, TheChecksBeforeTheFile) {
    struct Caso {
        const char* nome;
        std::function<void(TF_ExportacaoDIME&)> prepara;
        ui::MsgDlgType tipo;
        std::string texto;
    };
    const std::vector<Caso> casos{
        {"complemento vazio", [](TF_ExportacaoDIME& f) { f.CheckBox2->SetChecked(true); },
         ui::MsgDlgType::Information, "Por favor Preencher a Declaração Complementar Anual"},
        {"complemento desligado com linhas",
         [](TF_ExportacaoDIME& f) {
             f.Q_Tipo82.Open();
             linha(f.Q_Tipo82, {{"ITEM", "210"}, {"CONTEUDO", "1"}});
         },
         ui::MsgDlgType::Information,
         "Por favor selecionar a Declaração Complementar Anual e Excluir os Lançamentos \rRealizados Caso Não "
         "Queira Entregar a Declaração Anual."},
        {"vencimento em branco",
         [](TF_ExportacaoDIME& f) { linha(f.Q_Tipo33, {{"ORIGEM", "1"}, {"DATA", "  /  /    "}, {"VALOR", "1"}}); },
         ui::MsgDlgType::Error, "Por favor verifique a data de vencimento informada nos registros do quadro 12!"},
        {"vencimento impossível",
         [](TF_ExportacaoDIME& f) { linha(f.Q_Tipo33, {{"ORIGEM", "1"}, {"DATA", "31/02/2024"}, {"VALOR", "1"}}); },
         ui::MsgDlgType::Error, "Por favor verifique a data de vencimento informada nos registros do quadro 12!"},
        {"origem fora de 1 a 4",
         [](TF_ExportacaoDIME& f) {
             linha(f.Q_Tipo33, {{"ORIGEM", "1"}, {"DATA", "10/04/2024"}, {"VALOR", "1"}});
             linha(f.Q_Tipo33, {{"ORIGEM", "0"}, {"DATA", "10/04/2024"}, {"VALOR", "1"}});
         },
         ui::MsgDlgType::Error,
         "Por favor verifique a origem informada no registro 2 do quadro 12! A origem deve ser 1, 2, 3 ou 4."},
        {"origem de dois dígitos",
         [](TF_ExportacaoDIME& f) { linha(f.Q_Tipo33, {{"ORIGEM", "12"}, {"DATA", "10/04/2024"}, {"VALOR", "1"}}); },
         ui::MsgDlgType::Error,
         "Por favor verifique a origem informada no registro 1 do quadro 12! A origem deve ser 1, 2, 3 ou 4."},
        {"negativo no 47",
         [](TF_ExportacaoDIME& f) { linha(f.Q_Tipo47, {{"COD_MUNICIPIO", "1"}, {"VALOR_COMPRA", "-0.01"}}); },
         ui::MsgDlgType::Error, "Por favor verifique os valores negativos informados nos registros do quadro 47!"},
        {"negativo no 83",
         [](TF_ExportacaoDIME& f) {
             f.CheckBox2->SetChecked(true);
             linha(f.Q_Tipo83, {{"ITEM", "310"}, {"CONTEUDO", "-5"}});
         },
         ui::MsgDlgType::Error, "Por favor verifique os valores negativos informados nos registros do quadro 83!"},
    };
    for (const Caso& caso : casos) {
        std::ofstream(arquivo(), std::ios::binary) << "DIME de fevereiro\r\n";
        auto* f = forma();
        caso.prepara(*f);
        dialogs.expect(caso.tipo, caso.texto).buttons(ui::mbOK);
        EXPECT_THROW(gera(*f), ui::SilentAbort) << caso.nome;
        EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::NaoExecutado) << caso.nome;
        EXPECT_EQ(readFile(arquivo()), "DIME de fevereiro\r\n") << caso.nome;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1) << caso.nome;
        f->Free();
    }
}

// A failure after the file was begun is shown, goes on to the error form, and leaves the earlier
// file; the next run of the same window writes the whole file.
TEST_F(DimeTest, AFailureMidRunKeepsTheEarlierFileAndTheNextRunWritesTheWholeFile) {
    mes();
    std::ofstream(arquivo(), std::ios::binary) << "DIME de fevereiro\r\n";
    auto* f = forma();
    exec("ALTER TABLE norda_fin.venda_pdv_nota RENAME TO venda_pdv_nota_fora");
    dialogs.expectInformation("Erro no  Processo !").buttons(ui::mbOK);
    try {
        gera(*f);
        ADD_FAILURE() << "the run went on";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("venda_pdv_nota"), std::string::npos) << e.what();
    }
    exec("ALTER TABLE norda_fin.venda_pdv_nota_fora RENAME TO venda_pdv_nota");
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "DIME de fevereiro\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);

    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
    EXPECT_EQ(linhas("99").size(), 1u);
    EXPECT_EQ(linhas("50").size(), 4u);
    f->Free();
}

// A sum the unsigned field cannot hold stops the run with the field named, instead of a garbled line.
TEST_F(DimeTest, ANegativeSumInRecord22StopsTheRun) {
    const long n = entrada(kEmpresa, "SC", "1101", "10.00");
    exec("UPDATE norda_mat.item_entrada SET valor_contabil = -100 WHERE id_nota_fiscal = " + std::to_string(n));
    auto* f = forma();
    dialogs.expectInformation("Erro no  Processo !");
    try {
        gera(*f);
        ADD_FAILURE() << "the run went on";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Valor -100 não cabe no campo VALOR_CONTABIL do registro 22.");
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
    f->Free();
}

TEST_F(DimeTest, TheComplementSwitchAndItsCatalogue) {
    auto* f = forma();
    formtest::mostra(*f);
    EXPECT_FALSE(f->TabSheet2->TabVisible());
    EXPECT_FALSE(f->Q_Tipo80.Active());
    EXPECT_EQ(f->Query1.RecordCount(), 3);
    EXPECT_EQ(f->Q_Tipo33.FieldByName("DATA").EditMask(), "!99/99/0000;1;_");

    f->CheckBox2->SetChecked(true);
    EXPECT_TRUE(f->TabSheet2->TabVisible());
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet1);
    for (int q = 80; q <= 84; ++q)
        EXPECT_TRUE(f->Quadros80a84[static_cast<std::size_t>(q - 80)].query->IsEmpty()) << q;

    // The catalogue follows the tab shown; an empty list starts its first row.
    f->PageControl1->SetActivePage(f->TabSheet2);
    f->PageControl3->SetActivePageIndex(4);
    f->PageControl3Change(f->PageControl3);
    EXPECT_EQ(f->Query1.RecordCount(), 16);
    EXPECT_EQ(f->Q_Tipo84.State(), db::DataSetState::Insert);
    f->Q_Tipo84.FieldByName("ITEM").AsInteger(433);
    f->Q_Tipo84.FieldByName("CONTEUDO").AsInteger(12);
    f->Q_Tipo84.Post();
    linha(f->Q_Tipo84, {{"ITEM", "777"}, {"CONTEUDO", "3"}});
    ui::GridView& grade = *f->Quadros80a84[4].grade;
    ui::Column& ds = *grade.ColumnByFieldName("DS");
    EXPECT_EQ(grade.CellText(0, ds), "(+) Energia Elétrica");
    EXPECT_EQ(grade.CellText(1, ds), "");
    f->PageControl3->SetActivePageIndex(0);
    f->PageControl3Change(f->PageControl3);
    EXPECT_EQ(f->Query1.FieldByName("DS").AsString(), "Receita de vendas o serviços ");

    // Off and on again: the lists start empty.
    f->CheckBox2->SetChecked(false);
    EXPECT_FALSE(f->TabSheet2->TabVisible());
    EXPECT_FALSE(f->Q_Tipo84.Active());
    f->CheckBox2->SetChecked(true);
    EXPECT_TRUE(f->Q_Tipo84.IsEmpty());
    f->Free();
}

TEST_F(DimeTest, PicturesOfBothPages) {
    mes();
    const std::filesystem::path saida = std::filesystem::path(FISKEL_OUT_DIR);
    std::filesystem::create_directories(saida);
    auto* f = forma();
    listas(*f);
    formtest::mostra(*f);
    // The ICMS page with quadro 12's two rows; the complement's page hidden.
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet1);
    EXPECT_FALSE(f->TabSheet2->TabVisible());
    EXPECT_EQ(f->PageControl2->ActivePageIndex(), 0);
    EXPECT_EQ(f->Q_Tipo33.RecordCount(), 2);
    ui::SaveScreenshot(*f, (saida / "F_ExportacaoDIME-icms.png").string());
    complemento(*f);
    f->PageControl1->SetActivePage(f->TabSheet2);
    f->PageControl3->SetActivePageIndex(4);
    f->PageControl3Change(f->PageControl3);
    formtest::processa();
    // The complement's page on quadro 84, its catalogue of sixteen items and its two rows.
    EXPECT_TRUE(f->TabSheet2->TabVisible());
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabSheet2);
    EXPECT_EQ(f->Query1.RecordCount(), 16);
    EXPECT_EQ(f->Q_Tipo84.RecordCount(), 2);
    ui::SaveScreenshot(*f, (saida / "F_ExportacaoDIME-complemento.png").string());
    f->Free();
}

// ---- Through the workbench ----------------------------------------------------------------------

// The DIME button shows the window over the workbench; the row is stamped only when the window's
// last run wrote the file.
class DimeBancadaTest : public DimeTest {
protected:
    void SetUp() override {
        DimeTest::SetUp();
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, 0, 0");
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-02', usuario_fechamento = 'ANA',"
             " crc_contador = 'CRC-1', nome_contador = 'CONTADORA', cpf_contador = 52998224725");
        declaracoes::RegistraExportadores(fabrica);
        exec("SET norda.agora = '2024-04-05 14:03:09'");
    }
    void TearDown() override {
        lista.reset();
        DimeTest::TearDown();
    }

    // Clicks "Gerar Arquivo" of the DIME tab; `janela` works the window shown over the workbench.
    void geraNaBancada(std::function<void(TF_ExportacaoDIME&)> janela) {
        lista.reset(ui::CreateForm<TF_ApuracaoIcmsIPI>(nullptr));
        lista->FormShow(nullptr);
        ASSERT_TRUE(lista->QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(kEmpresa)));
        ASSERT_TRUE(lista->MainTable->Locate("ID_APURACAO_ICMS", db::Variant(kApuracao)));
        bool rodou = false, mostrada = false;
        QTimer::singleShot(0, [&] {
            auto& d = *lista->Detalhe;
            d.Exportadores = &fabrica;
            EXPECT_TRUE(d.tbsDIME->TabVisible());
            d.EdtSalvarEmDIME->SetText(arquivo());
            QTimer espia;
            QObject::connect(&espia, &QTimer::timeout, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w || w->objectName() != "F_ExportacaoDIME") return;
                espia.stop();
                mostrada = true;
                EXPECT_EQ(F_ExportacaoDIME, w);
                janela(*F_ExportacaoDIME);
                if (w->isVisible()) w->close();
            });
            espia.start(10);
            try {
                d.b_GerarArquivoDIME->Click();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "in the workbench: " << e.what();
            }
            espia.stop();
            rodou = true;
            d.Cancela();
            d.Close();
        });
        lista->B_AlteraClick(nullptr);
        EXPECT_TRUE(rodou);
        EXPECT_TRUE(mostrada);
    }
    std::string selo() {
        return value("SELECT coalesce(usuario_geracao_dime, '-') || ' ' || coalesce(to_char(data_geracao_dime,"
                     " 'DD/MM/YYYY'), '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 501");
    }
    // A click of the clerk's: what escapes the handler goes to the application's handler.
    static void clica(ui::SpeedButton* b) {
        ui::dispatch(b, [b] { b->Click(); });
    }
    // A run of the window that fails on the database.
    void falha(TF_ExportacaoDIME& f) {
        exec("ALTER TABLE norda_fin.venda_pdv_nota RENAME TO venda_pdv_nota_fora");
        dialogs.expectInformation("Erro no  Processo !");
        clica(f.B_Visualiza);
        exec("ALTER TABLE norda_fin.venda_pdv_nota_fora RENAME TO venda_pdv_nota");
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_NE(erros[0].find("venda_pdv_nota"), std::string::npos) << erros[0];
        erros.clear();
    }

    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(DimeBancadaTest, AFailedRunIsNotStampedAndTheNextRunOfTheWindowIs) {
    mes();
    geraNaBancada([&](TF_ExportacaoDIME& f) { falha(f); });
    EXPECT_EQ(selo(), "- -");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));

    geraNaBancada([&](TF_ExportacaoDIME& f) {
        falha(f);
        dialogs.expectInformation("Processamento Concluído!");
        clica(f.B_Visualiza);
        EXPECT_TRUE(erros.empty());
    });
    EXPECT_EQ(selo(), value("SELECT norda.usuario_sessao()") + " 05/04/2024");
    EXPECT_EQ(linhas("99").size(), 1u);
}

} // namespace
