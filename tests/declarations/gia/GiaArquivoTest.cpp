#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "declarations/gia/U_ExportacaoNovaGIA0210.h"
#include "tests/declarations/common/BancadaSupport.h"
#include "tests/declarations/gia/GiaFixture.h"
#include "tests/frame/FormBasesSupport.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"


#include <fstream>
#include <memory>

namespace {

using namespace giatest;
using testsupport::readFile;

class GiaArquivoTest : public GiaTest {
protected:
    void SetUp() override {
        GiaTest::SetUp();
        // Each test writes its own month of notes.
        exec("DELETE FROM norda_fis.cte");
        exec("DELETE FROM norda_pec.frete_ctrc");
        exec("DELETE FROM norda_ven.container_produto");
        exec("DELETE FROM norda_ven.container");
        exec("DELETE FROM norda_ven.invoice");
        exec("DELETE FROM norda_ven.ordem_venda");
        exec("DELETE FROM norda_fis.classificacao_material_gia");
        exec("DELETE FROM norda_fis.configuracao_exercicio");
        for (const char* t : {"norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada"})
            exec(std::string("DELETE FROM ") + t);
        for (const char* t : {"norda_nfe.nota_fiscal_devolucao", "norda_fis.observacao_livro",
                              "norda_nfe.nota_fiscal_ajuste", "norda_nfe.nota_fiscal"})
            exec(std::string("DELETE FROM ") + t);
        exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES"
             " (1101, 'Compra para industrialização', 'E'), (2102, 'Compra para comercialização', 'E'),"
             " (2556, 'Compra de material para uso ou consumo', 'E'), (5101, 'Venda de produção', 'S'),"
             " (5353, 'Prestação de serviço de transporte', 'S'), (5602, 'Transferência de saldo credor', 'S'),"
             " (5927, 'Baixa de estoque', 'S'), (6101, 'Venda de produção', 'S'),"
             " (6108, 'Venda a não contribuinte', 'S') ON CONFLICT DO NOTHING");
        exec("UPDATE norda_fin.cidade SET codigo_gia = NULL");
        exec("UPDATE norda_fin.cidade SET codigo_gia = '10090' WHERE nome = 'SAO PAULO'");
        exec("UPDATE norda_fin.cidade SET codigo_gia = '09151' WHERE nome = 'CUIABA'");
    }

    // A participant of the state with a registered document, so that files do not depend on the
    // order the tests run in.
    long participante(const std::string& uf, const std::string& documento, const std::string& cidade = {}) {
        const char tipo = documento.size() == 14 ? 'F' : 'J';
        const long e = fx.entidade({.uf = uf, .tipo = tipo, .documento = documento});
        if (!cidade.empty())
            exec("UPDATE norda_ven.entidade SET id_cidade = (SELECT id_cidade FROM norda_fin.cidade WHERE nome = '" +
                 cidade + "') WHERE codigo_entidade = " + std::to_string(e));
        return e;
    }
    void itens(long nota, const std::string& sets) {
        const std::string tabela = value("SELECT CASE tipo_documento WHEN 1 THEN 'norda_ven.item_saida_produto'"
                                         " ELSE 'norda_mat.item_entrada' END FROM norda_nfe.nota_fiscal"
                                         " WHERE id_nota_fiscal = " +
                                         std::to_string(nota));
        exec("UPDATE " + tabela + " SET " + sets + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }

    // The SP month of the record-type text: interstate sales to three states (one of them exempt to
    // the free-trade zone), an in-state sale, a purchase, a producer's note, exports, and the
    // assessment's adjustments with their reimbursement rows.
    void mesSP() {
        const long rj = participante("RJ", "33.000.167/0001-01");
        const long mg = participante("MG", "17.155.730/0001-64");
        const long am = participante("AM", "04.312.401/0001-38");
        exec("UPDATE norda_ven.entidade SET codigo_domicilio_tributario = 255 WHERE codigo_entidade = " +
             std::to_string(am));
        const long sp = participante("SP", "60.746.948/0001-12");
        const long produtor = participante("SP", "123.456.789-09");

        fx.notaSaida({.empresa = kSP, .entidade = rj, .numero = "501"}).item({.cfop = "6101"});
        fx.notaSaida({.empresa = kSP, .entidade = mg, .numero = "502"})
            .item({.valorUnitario = "30.00", .cfop = "6101"});
        const long zfm = fx.notaSaida({.empresa = kSP, .entidade = am, .numero = "503"})
                             .item({.valorUnitario = "40.00", .cfop = "6101"})
                             .id();
        itens(zfm, "base_calculo_icms = 0, valor_icms = 0, valor_icms_isentas = 400");
        const long interna = fx.notaSaida({.empresa = kSP, .entidade = sp, .numero = "504"})
                                 .item({.valorUnitario = "20.00", .cfop = "5101"})
                                 .id();
        fx.notaSaida({.empresa = kSP, .entidade = sp, .numero = "505", .situacao = testsupport::Situacao::Cancelada})
            .item({.cfop = "5101"});
        fx.notaSaida({.empresa = kSP, .entidade = sp, .numero = "506"}).item({.cfop = "5927"});
        fx.notaEntrada({.empresa = kSP, .entidade = sp, .numero = "7001"})
            .item({.valorUnitario = "15.00", .cfop = "1101"});
        const long fe = fx.notaEntrada({.empresa = kSP, .entidade = produtor, .modelo = "01", .numero = "88"})
                            .item({.valorUnitario = "12.50", .cfop = "1101"})
                            .id();
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE' WHERE id_nota_fiscal = " + std::to_string(fe));

        exec("INSERT INTO norda_fin.indice (codigo_indice, descricao) VALUES (1, 'DOLAR') ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, codigo_moeda, id_nota_fiscal, situacao) VALUES"
             " (1, 1, " +
             std::to_string(interna) + ", 'F')");
        exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, numero_re) VALUES"
             " (1, 101, '2024/0012345-6')");
        exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao) VALUES"
             " (1, 1, 1, 'A'), (2, 1, 1, 'C')");
        exec("INSERT INTO norda_ven.container_produto (id_container_produto, id_container, id_ordem_venda, numero_re)"
             " VALUES (1, 1, 1, NULL), (2, 1, NULL, '12AB34'), (3, 2, 1, '999')");

        const int a = apuracao(kSP);
        item(a, "2.99", "C", "10.00", 0, "Outros créditos – ressarcimento de frete", "Art. 1º do Decreto 45.490/00");
        const int r = item(a, "218", "C", "500.00", 0, "Ressarcimento", "Art. 269");
        exec("INSERT INTO norda_fis.ressarcimento (id_apuracao_icms_item, tipo_tabela, ie, nota_fiscal,"
             " codigo_autorizacao, valor) VALUES"
             " (" +
             std::to_string(r) +
             ", 'Q25', '110.042.490.114', 123, NULL, 100),"
             " (" +
             std::to_string(r) +
             ", 'Q26', '110.042.490.114', 124, NULL, 50.5),"
             " (" +
             std::to_string(r) +
             ", 'Q27', '206.011.823.110', 9, NULL, 25),"
             " (" +
             std::to_string(r) + ", 'Q28', NULL, NULL, 'AUT-77', 200)");
        item(a, "1.01", "D", "5.00");
    }

    testsupport::Fixture fx;
};

TEST_F(GiaArquivoTest, RecordTypeMonthOfSaoPaulo) {
    mesSP();
    auto* f = forma(kSP);
    dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
    gera(*f);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
    EXPECT_TRUE(testsupport::MatchesGolden(readFile(arquivo()), "declarations/gia/golden/sp-registros.txt"));
    f->Free();
}

TEST_F(GiaArquivoTest, NoNotesGiveTheHeaderLinesWithCountsOfZero) {
    auto* f = forma(kSP);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_EQ(bytes.substr(0, 2), "01");
    EXPECT_NE(bytes.find("\r\n05"), std::string::npos);
    // The constant and the four counts close the 05 line.
    EXPECT_TRUE(bytes.ends_with("00000000000000000000000000000000"
                                "0000"
                                "0000000000000000\r\n"))
        << bytes;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);
    f->Free();
}

// A month of every kind of note, as the generator makes it: the file's own counts agree with its lines.
TEST_F(GiaArquivoTest, AGeneratedMonthWritesAFileWhoseCountsMatchItsLines) {
    exec("SELECT count(*) FROM demo.gera_mes(101, DATE '2024-03-01', 1500)");
    auto* f = forma(kSP);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    std::vector<std::string> linhas;
    const std::string bytes = readFile(arquivo());
    for (std::size_t p = 0; p < bytes.size();) {
        const auto fim = bytes.find("\r\n", p);
        ASSERT_NE(fim, std::string::npos) << "every line ends with CR LF";
        linhas.push_back(bytes.substr(p, fim - p));
        p = fim + 2;
    }
    auto conta = [&](const char* tipo) {
        return std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.starts_with(tipo); });
    };
    ASSERT_GE(linhas.size(), 3u);
    const std::string& l05 = linhas[1];
    EXPECT_EQ(std::stol(l05.substr(l05.size() - 16, 4)), conta("10"));
    EXPECT_GT(conta("10"), 3);
    EXPECT_GT(conta("14"), 0);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].starts_with("10")) continue;
        const long esperadas = std::stol(linhas[i].substr(linhas[i].size() - 4));
        long seguintes = 0;
        for (std::size_t j = i + 1; j < linhas.size() && !linhas[j].starts_with("10") && !linhas[j].starts_with("20");
             ++j)
            seguintes += linhas[j].starts_with("14");
        EXPECT_EQ(seguintes, esperadas) << linhas[i];
        EXPECT_EQ(linhas[i].size(), 2u + 6 + 9 * 15 + 4) << linhas[i];
    }
    f->Free();
}

TEST_F(GiaArquivoTest, ACityWithoutItsGiaCodeStopsTheRunAndKeepsTheEarlierFile) {
    const long campinas = participante("SP", "45.990.181/0001-89", "CAMPINAS");
    const long cte = fx.notaSaida({.empresa = kSP, .entidade = campinas, .modelo = "57", .numero = "9001"})
                         .item({.cfop = "5353"})
                         .id();
    exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida) VALUES (1, " + std::to_string(cte) + ")");
    std::ofstream(arquivo(), std::ios::binary) << "GIA de fevereiro\r\n";
    auto* f = forma(kSP);
    dialogs.expectInformation("Código GIA não cadastrado para a cidade (CAMPINAS).").buttons(ui::mbOK);
    EXPECT_THROW(gera(*f), ui::SilentAbort);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "GIA de fevereiro\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
    f->Free();
}

TEST_F(GiaArquivoTest, AFailingSourceIsReportedWithItsCauseAfterTwoCarriageReturns) {
    const long rj = participante("RJ", "33.000.167/0001-01");
    const long n = fx.notaSaida({.empresa = kSP, .entidade = rj}).item({.cfop = "6101"}).id();
    itens(n, "valor_contabil = 1000000000000");
    std::ofstream(arquivo(), std::ios::binary) << "GIA de fevereiro\r\n";
    auto* f = forma(kSP);
    try {
        gera(*f);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro na geração do arquivo!!!\r\r"
                                         "Valor 1000000000000 não cabe no campo VALOR_CONTABIL do registro 10.");
    }
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "GIA de fevereiro\r\n");
    f->Free();
}

TEST_F(GiaArquivoTest, ARegistrationWithOtherPunctuationFailsTheReimbursementSource) {
    const int a = apuracao(kSP);
    const int r = item(a, "218", "C", "100.00");
    exec("INSERT INTO norda_fis.ressarcimento (id_apuracao_icms_item, tipo_tabela, ie, nota_fiscal, valor) VALUES (" +
         std::to_string(r) + ", 'Q25', '110-042', 1, 10)");
    auto* f = forma(kSP);
    try {
        gera(*f);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Erro na geração do arquivo!!!\r\r")) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
    f->Free();
}

// ---- 0210 ----------------------------------------------------------------------------------------

TEST_F(GiaArquivoTest, TheSameMonthAs0210WithTheGroupsSecondEstablishment) {
    mesSP();
    exec("INSERT INTO norda_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual, uf, versao_pref, cep)"
         " SELECT 105, 'Atacado de Carnes Paulista Ltda - Filial', cgc, inscricao_estadual, 'SP', '0210', cep"
         " FROM norda_fis.empresa WHERE codigo_empresa = 101 ON CONFLICT (codigo_empresa) DO NOTHING");
    exec("UPDATE norda_fis.empresa SET versao_pref = '0210' WHERE codigo_empresa = 101");
    // The branch's notes count in the file, its 5927 one too (the issuer is in SP); a code the DIEF
    // declares does not.
    const long rj = participante("RJ", "33.000.167/0001-01");
    fx.notaSaida({.empresa = 105, .entidade = rj, .numero = "123456789"})
        .item({.valorUnitario = "10.00", .cfop = "6101"});
    fx.notaSaida({.empresa = 105, .entidade = rj, .numero = "77"}).item({.cfop = "5927"});
    const int a = static_cast<int>(std::stol(value("SELECT MIN(id_apuracao_icms) FROM norda_fis.apuracao_icms")));
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_periodo_anterior = 12.34 WHERE id_apuracao_icms = " +
         std::to_string(a));
    item(a, "218", "C", "20.00");
    const int dief = item(a, "3.05", "C", "99.00");
    exec("UPDATE norda_fis.historico_icms SET dief = 1 WHERE id_historico_icms = " + std::to_string(dief));
    // A transport note with its electronic document is counted once in record 30.
    const long sp = participante("SP", "60.746.948/0001-12");
    const long cte = fx.notaSaida({.empresa = kSP, .entidade = sp, .modelo = "57", .numero = "9100"})
                         .item({.valorUnitario = "30.00", .cfop = "5353"})
                         .id();
    exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida) VALUES (7, " + std::to_string(cte) + ")");
    // Export declarations of the invoices shipped in the month.
    exec("UPDATE norda_ven.invoice SET numero_declaracao_exp = '2024/1234567-8', data_bl = '2024-03-20'");
    exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, data_bl) VALUES (2, 101, "
         "'2024-03-21')");
    exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao) VALUES (3, 2, 1, 'A')");

    auto* f = ui::CreateForm<TF_ExportacaoNovaGIA0210>(nullptr);
    prepara(*f, kSP);
    f->v_id_apuracao = a;
    // The invoice without a declaration number has no 31 line of zeros: it is listed.
    dialogs.expect(ui::MsgDlgType::Warning,
                   "Invoices sem número de declaração de exportação, fora do registro 31: 2.")
        .buttons(ui::mbOK);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Gerado);
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/gia/golden/sp-0210.txt"));
    // Field 11 of record 05: the previous balance of the period's rows.
    EXPECT_NE(bytes.find("0110000000000001234000000000000000"), std::string::npos);
    EXPECT_EQ(bytes.find("\r\n31000000000000000"), std::string::npos);
    // The transport note with its electronic document is one "23" line of its own value.
    EXPECT_NE(bytes.find("\r\n302310090000000000030000\r\n31"), std::string::npos);
    // Two items of one code make one 20 line.
    EXPECT_NE(bytes.find("20002180000000000520000"), std::string::npos);
    f->Free();
}

// No amount of the record-type text carries a sign: a negative one stops the run naming its field
// and record, and the earlier file stays.
TEST_F(GiaArquivoTest, ANegativeAmountStopsTheRunNamingFieldAndRecord) {
    exec("UPDATE norda_fis.empresa SET versao_pref = '0210' WHERE codigo_empresa = 101");
    const int a = apuracao(kSP);
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_periodo_anterior = -12.34 WHERE id_apuracao_icms = " +
         std::to_string(a));
    std::ofstream(arquivo(), std::ios::binary) << "GIA de fevereiro\r\n";
    auto* f = ui::CreateForm<TF_ExportacaoNovaGIA0210>(nullptr);
    prepara(*f, kSP);
    f->v_id_apuracao = a;
    try {
        gera(*f);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro na geração do arquivo!!!\r\r"
                                         "Valor -12,34 não cabe no campo SALDOCREDPERIODOANT do registro 05.");
    }
    EXPECT_EQ(readFile(arquivo()), "GIA de fevereiro\r\n");
    f->Free();
}

// ---- MS ------------------------------------------------------------------------------------------

class GiaMSTest : public GiaArquivoTest {
protected:
    void mesMS() {
        const long local = participante("MS", "15.461.510/0001-33");
        const long sp = participante("SP", "60.746.948/0001-12");
        fx.notaSaida({.empresa = kMS, .entidade = local, .numero = "10"}).item({.cfop = "5101"});
        fx.notaSaida({.empresa = kMS, .entidade = sp, .numero = "11"}).item({.valorUnitario = "30.00", .cfop = "6101"});
        fx.notaSaida({.empresa = kMS, .entidade = local, .numero = "12"}).item({.cfop = "5602"});
        const long difal = fx.notaEntrada({.empresa = kMS, .entidade = sp, .numero = "300"})
                               .item({.valorUnitario = "100.00", .cfop = "2556"})
                               .id();
        itens(difal, "base_calculo_icms_diferencial = 1000, aliquota_icms_diferencial = 10,"
                     " valor_icms_diferencial = 100");
        const int a = apuracao(kMS,
                               "valor_saida, valor_entrada, total_debito, total_credito, saldo_credor_periodo_anterior,"
                               " saldo_devedor, deducao, imposto_recolher, saldo_credor_transportar",
                               "120.50, 80.25, 130.50, 95.25, 3.10, 35.25, 0, 35.25, 0");
        item(a, "0.10", "D", "10.00");
        item(a, "12.01", "C", "7.00");
        item(a, "03.02", "C", "4.50");
        item(a, "03.05", "C", "1.00");
        item(a, "12.09", "C", "2.00", 1);
    }
};

TEST_F(GiaMSTest, NormalGia) {
    mesMS();
    auto* f = forma(kMS);
    formtest::mostra(*f);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/gia/golden/ms-normal.txt"));
    // One 51 line per credit code, in code order, adding up to line 02's other credits (12.50).
    EXPECT_NE(bytes.find("15103000000000000550\r\n2834621732024000315112000000000000700\r\n"), std::string::npos);
    f->Free();
}

TEST_F(GiaMSTest, RectifyingGiaCarriesTheSubstitutedPeriod) {
    mesMS();
    auto* f = forma(kMS);
    formtest::mostra(*f);
    f->ComboBox_tipo->SetItemIndex(1);
    f->ComboBox_tipoChange(f->ComboBox_tipo);
    f->CB_Tipo_GIA_Substituida->SetItemIndex(1);
    f->CB_Forma_Entr_Subst->SetItemIndex(1);
    f->CB_Justif_Codigo->SetItemIndex(2);
    f->cxSEMesISubstituida->SetValue(1);
    f->cxSEMesFSubstituida->SetValue(3);
    f->edtAnoSubstituida->SetText("2023");
    f->cxSEMesMudanca->SetValue(2);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_TRUE(testsupport::MatchesGolden(readFile(arquivo()), "declarations/gia/golden/ms-retificadora.txt"));
    f->Free();
}

TEST_F(GiaMSTest, WithoutItemsThereIsNoLine02Or03AndWithoutRateDifferenceNo04) {
    const long local = participante("MS", "15.461.510/0001-33");
    fx.notaSaida({.empresa = kMS, .entidade = local}).item({.cfop = "5101"});
    apuracao(kMS);
    auto* f = forma(kMS);
    formtest::mostra(*f);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2) << bytes; // the 00 and one 01 line
    f->Free();
}

TEST_F(GiaMSTest, The0210FormLeavesOutTheCodesThatAreNotTheGias) {
    mesMS();
    const int a = static_cast<int>(std::stol(value("SELECT MIN(id_apuracao_icms) FROM norda_fis.apuracao_icms")));
    const int dief = item(a, "12.05", "C", "50.00");
    exec("UPDATE norda_fis.historico_icms SET dief = 1 WHERE id_historico_icms = " + std::to_string(dief));
    const int fora = item(a, "0.20", "D", "40.00");
    exec("UPDATE norda_fis.historico_icms SET efd_gia = 0 WHERE id_historico_icms = " + std::to_string(fora));
    auto* f = ui::CreateForm<TF_ExportacaoNovaGIA0210>(nullptr);
    prepara(*f, kMS);
    f->v_id_apuracao = a;
    formtest::mostra(*f);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string bytes = readFile(arquivo());
    // Line 02 as in the normal GIA: other debits 10.00, other credits 12.50; line 51 without code 12.05.
    EXPECT_NE(bytes.find("3102000000000012050000000000001000000000000000000000000000000200"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("15112000000000000700\r\n"), std::string::npos) << bytes;
    f->Free();
}

TEST_F(GiaMSTest, ASecondRunReplacesTheFirstFile) {
    mesMS();
    auto* f = forma(kMS);
    formtest::mostra(*f);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string primeiro = readFile(arquivo());
    f->ComboBox_tipo->SetItemIndex(1);
    f->ComboBox_tipoChange(f->ComboBox_tipo);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string segundo = readFile(arquivo());
    EXPECT_NE(primeiro, segundo);
    EXPECT_EQ(segundo.substr(0, 18), "283462173202400033");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
    f->Free();
}

// ---- MT ------------------------------------------------------------------------------------------

class GiaMTTest : public GiaArquivoTest {
protected:
    void mesMT() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio) VALUES (103, 2024)");
        exec("UPDATE norda_fis.empresa SET tipo_contribuinte = '1', escrita_contabil_regular = 'S',"
             " data_jucemat = '2001-02-03', data_sefaz = '2001-03-04', contador_crc = 'MT-012345/O-7'"
             " WHERE codigo_empresa = 103");
        const long local = participante("MT", "03.507.415/0001-44");
        const long sp = participante("SP", "60.746.948/0001-12");
        const long cte = fx.notaSaida({.empresa = kMT, .entidade = local, .numero = "20"}).item({.cfop = "5101"}).id();
        (void)cte;
        fx.notaSaida({.empresa = kMT, .entidade = sp, .numero = "21"}).item({.valorUnitario = "30.00", .cfop = "6101"});
        fx.notaSaida({.empresa = kMT, .entidade = sp, .numero = "22"}).item({.cfop = "6108"});
        fx.notaEntrada({.empresa = kMT, .entidade = sp, .numero = "400"})
            .item({.valorUnitario = "50.00", .cfop = "2102"});
        // Stock: the goods bought in February are the initial values; March's lines make the final ones.
        fx.notaEntrada({.empresa = kMT, .entidade = sp, .numero = "399", .emissao = "2024-02-10"})
            .item({.valorUnitario = "8.00", .cfop = "2102"});
        exec("UPDATE norda_mat.material SET codigo_familia = 7");
        exec("INSERT INTO norda_fis.classificacao_material_gia (codigo_empresa, codigo_familia, tipo) VALUES"
             " (103, 7, 'ME'), (102, 7, 'PR')");
        const int a = apuracao(kMT, "valor_saida, valor_entrada, saldo_devedor", "100.00, 40.00, 60.00");
        item(a, "0.10", "D", "10.00");
        item(a, "7.15", "C", "3.25");
        item(a, "7.15", "C", "1.00");
    }
};

TEST_F(GiaMTTest, WithTheAnnexes) {
    mesMT();
    auto* f = forma(kMT);
    formtest::mostra(*f);
    f->CurrencyEdit_CaixaInicio->SetValue(1500.5);
    f->CurrencyEdit_FuncionariosFinal->SetValue(12);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_TRUE(testsupport::MatchesGolden(readFile(arquivo()), "declarations/gia/golden/mt-exercicio-sim.xml"));
    f->Free();
}

TEST_F(GiaMTTest, WithoutTheAnnexes) {
    mesMT();
    auto* f = forma(kMT);
    formtest::mostra(*f);
    f->RadioButton4->SetChecked(true);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/gia/golden/mt-exercicio-nao.xml"));
    EXPECT_NE(bytes.find(" </ENTRADASSAIDAS>\r\n</GIA>\r\n"), std::string::npos);
    f->Free();
}

TEST_F(GiaMTTest, ANameWithAnAmpersandAndLettersOutsideLatin1) {
    mesMT();
    exec("UPDATE norda_fis.empresa SET razao_social = 'Carnes Cuiabá & Filhos – Ltda' WHERE codigo_empresa = 103");
    auto* f = forma(kMT);
    formtest::mostra(*f);
    dialogs.expectInformation("Processamento Concluído!");
    gera(*f);
    EXPECT_NE(readFile(arquivo()).find("  <razaosocial>Carnes Cuiab\xE1 &amp; Filhos &#8211; Ltda</razaosocial>\r\n"),
              std::string::npos);
    f->Free();
}

TEST_F(GiaMTTest, ACompanyWithoutItsFiscalYearSettingsIsRefusedUnwrapped) {
    std::ofstream(arquivo(), std::ios::binary) << "anterior";
    auto* f = forma(kMT);
    formtest::mostra(*f);
    try {
        gera(*f);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Empresa sem CEP/cidade ou sem Configuração do Exercício cadastrada! Por favor, verifique.");
    }
    EXPECT_EQ(readFile(arquivo()), "anterior");
    EXPECT_EQ(f->Resultado, frame::ResultadoExportacao::Falhou);
    f->Free();
}

// ---- Through the workbench ----------------------------------------------------------------------

// The GIA button of the workbench with the plug-in's own exporters: outside MS and MT the file is made
// without the window, the row stamped and the file's bytes stored with it; a failing run leaves the row
// and an earlier file as they were.
class GiaBancadaTest : public GiaArquivoTest {
protected:
    void SetUp() override {
        GiaArquivoTest::SetUp();
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, 0, 0");
        declaracoes::RegistraExportadores(fabrica);
    }
    void TearDown() override {
        lista.reset();
        GiaArquivoTest::TearDown();
    }

    // A closed March of the company, in the given GIA version.
    int mesFechado(int empresa, const char* versao) {
        exec(std::string("UPDATE norda_fis.empresa SET versao_pref = '") + versao +
             "' WHERE codigo_empresa = " + std::to_string(empresa));
        apuracao(empresa);
        return fecha();
    }
    // Closes the month, with the accountant a save of the workbench asks for; its id.
    int fecha() {
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-02', usuario_fechamento = 'ANA',"
             " crc_contador = 'CRC-1', nome_contador = 'CONTADORA', cpf_contador = 52998224725,"
             " usuario_geracao_gia = NULL, data_geracao_gia = NULL, arquivo_gia = NULL");
        return std::stoi(value("SELECT id_apuracao_icms FROM norda_fis.apuracao_icms"));
    }

    // Opens the month on the workbench from the list, puts the path in and clicks "Gerar Arquivo" of
    // the GIA tab; `modal` gets a window shown over the workbench meanwhile (without it such a window
    // is a failure), which is closed afterwards if still open.
    void geraNaBancada(int empresa, int id, std::function<void(QWidget*)> modal = {}) {
        bancadatest::GeraNaBancada(
            lista, fabrica, empresa, id,
            [&](TF_ApuracaoIcmsIPIDetalhe& d) {
                d.EdtSalvarEmGIA->SetText(arquivo());
                d.b_GerarArquivoGIA->Click();
            },
            modal);
    }

    std::string selo(int id) {
        return value("SELECT coalesce(usuario_geracao_gia, '-') || ' ' || coalesce(to_char(data_geracao_gia,"
                     " 'DD/MM/YYYY'), '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }
    std::string guardado(int id) {
        return value("SELECT coalesce(encode(arquivo_gia, 'hex'), '-') FROM norda_fis.apuracao_icms"
                     " WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }
    static std::string hex(const std::string& bytes) {
        static const char* d = "0123456789abcdef";
        std::string r;
        for (unsigned char c : bytes)
            r += {d[c >> 4], d[c & 15]};
        return r;
    }

    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(GiaBancadaTest, SaoPauloGeneratesWithoutTheWindowAndTheRowKeepsTheFile) {
    mesSP();
    const std::string usuario = value("SELECT norda.usuario_sessao()");
    for (const char* versao : {"0210", "0200"}) {
        exec(std::string("UPDATE norda_fis.empresa SET versao_pref = '") + versao + "' WHERE codigo_empresa = 101");
        const int id = fecha();
        // The only dialog of the run.
        dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
        geraNaBancada(kSP, id);
        const std::string bytes = readFile(arquivo());
        ASSERT_TRUE(bytes.starts_with("01")) << versao;
        EXPECT_EQ(selo(id), usuario + " 05/04/2024") << versao;
        EXPECT_EQ(guardado(id), hex(bytes)) << versao;
        if (std::string(versao) == "0200") {
            EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/gia/golden/sp-registros.txt"));
        }
    }
}

TEST_F(GiaBancadaTest, AFailingRunStampsAndStoresNothingAndKeepsTheEarlierFile) {
    const long campinas = participante("SP", "45.990.181/0001-89", "CAMPINAS");
    const long cte = fx.notaSaida({.empresa = kSP, .entidade = campinas, .modelo = "57", .numero = "9001"})
                         .item({.cfop = "5353"})
                         .id();
    exec("INSERT INTO norda_fis.cte (id_cte, sequencial_nota_saida) VALUES (1, " + std::to_string(cte) + ")");
    const int id = mesFechado(kSP, "0210");
    std::ofstream(arquivo(), std::ios::binary) << "GIA de fevereiro\r\n";
    dialogs.expectInformation("Código GIA não cadastrado para a cidade (CAMPINAS).").buttons(ui::mbOK);
    geraNaBancada(kSP, id);
    EXPECT_EQ(selo(id), "- -");
    EXPECT_EQ(guardado(id), "-");
    EXPECT_EQ(readFile(arquivo()), "GIA de fevereiro\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
}

// In MT the clerk fills the window first: it is shown over the workbench with the row's month; closed
// without generating, it leaves the row unstamped.
TEST_F(GiaBancadaTest, MatoGrossoShowsTheWindowOfItsVersion) {
    const int id = mesFechado(kMT, "0210");
    bool mostrada = false;
    geraNaBancada(kMT, id, [&](QWidget* w) {
        mostrada = w->objectName() == "F_ExportacaoNovaGIA0210";
        ASSERT_NE(F_ExportacaoNovaGIA0210, nullptr);
        EXPECT_EQ(F_ExportacaoNovaGIA0210->v_id_apuracao, id);
        EXPECT_EQ(F_ExportacaoNovaGIA0210->v_empresa, kMT);
        EXPECT_EQ(F_ExportacaoNovaGIA0210->v_arquivo, arquivo());
        EXPECT_TRUE(F_ExportacaoNovaGIA0210->Panel6->Visible());
    });
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(selo(id), "- -");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

} // namespace
