// The PGVAT file of a company of Pernambuco: a small month byte for byte with its block 9, a month
// without documents, the company without postal code, the registration library missing, and the
// inconsistency report of a participant whose registrations both fail.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "declarations/pgvat/U_ExportacaoPGVAT.h"
#include "tests/declarations/common/BancadaSupport.h"
#include "frame/U_RotinasBanco.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// Registrations of Pernambuco with their check digits right.
const char* const kIeEmpresa = "0182736-70";
const char* const kIeEntidade = "032141840";
const char* const kIeNota = "012345601";

std::vector<std::string> campos(const std::string& linha) {
    std::vector<std::string> r;
    std::string c;
    std::istringstream in(linha);
    while (std::getline(in, c, '|'))
        r.push_back(c);
    if (!linha.empty() && linha.back() == '|') r.push_back("");
    return r;
}

std::vector<std::string> linhas(const std::string& bytes) {
    std::vector<std::string> r;
    for (std::size_t p = 0; p < bytes.size();) {
        const auto fim = bytes.find("\r\n", p);
        if (fim == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at byte " << p;
            break;
        }
        r.push_back(bytes.substr(p, fim - p));
        p = fim + 2;
    }
    return r;
}

// What every PGVAT file must hold whatever its content: fields without a leading "|",
// CR LF after every line; 0990 and 5990 count their blocks; one 9900 line per record code present,
// with its real count and never a zero; 9900/9900 = the table's lines + 3; 9990 counts 9001, the
// 9900 lines and itself (not 9999); 9999 the lines of the file.
::testing::AssertionResult Bloco9Consistente(const std::string& bytes) {
    const auto ls = linhas(bytes);
    if (ls.empty()) return ::testing::AssertionFailure() << "empty file";
    std::map<std::string, int> contagem;
    for (const auto& l : ls) {
        if (l.empty() || l.front() == '|')
            return ::testing::AssertionFailure() << "line with a leading separator: " << l;
        ++contagem[campos(l)[0]];
    }
    auto linha = [&](const std::string& reg) -> std::vector<std::string> {
        for (const auto& l : ls)
            if (campos(l)[0] == reg) return campos(l);
        return {};
    };
    auto conta = [&](const std::string& de, const std::string& ate) {
        int n = 0;
        bool dentro = false;
        for (const auto& l : ls) {
            const auto reg = campos(l)[0];
            if (reg == de) dentro = true;
            if (dentro) ++n;
            if (reg == ate) break;
        }
        return n;
    };
    if (linha("0990").at(1) != std::to_string(conta("0000", "0990")))
        return ::testing::AssertionFailure() << "0990 is " << linha("0990")[1];
    if (linha("5990").at(1) != std::to_string(conta("5001", "5990")))
        return ::testing::AssertionFailure() << "5990 is " << linha("5990")[1];
    std::map<std::string, std::string> tabela;
    int linhas9900 = 0;
    for (const auto& l : ls) {
        const auto c = campos(l);
        if (c[0] != "9900") continue;
        ++linhas9900;
        if (c.size() != 3) return ::testing::AssertionFailure() << "9900 of " << c.size() << " fields: " << l;
        if (tabela.count(c[1])) return ::testing::AssertionFailure() << "9900 twice for " << c[1];
        tabela[c[1]] = c[2];
    }
    for (const auto& [reg, n] : contagem)
        if (tabela[reg] != std::to_string(n))
            return ::testing::AssertionFailure() << "9900 says " << tabela[reg] << " for " << reg << ", the file has " << n;
    if (tabela.size() != contagem.size()) return ::testing::AssertionFailure() << "9900 lists a code the file lacks";
    if (tabela["9900"] != std::to_string(linhas9900)) return ::testing::AssertionFailure() << "9900|9900 wrong";
    if (linha("9990").at(1) != std::to_string(linhas9900 + 2))
        return ::testing::AssertionFailure() << "9990 is " << linha("9990")[1];
    if (ls.back() != "9999|" + std::to_string(ls.size()))
        return ::testing::AssertionFailure() << "last line " << ls.back() << " of " << ls.size();
    return ::testing::AssertionSuccess();
}

class PgvatTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        CaminhoDllInscricao = DLLINSC_DIR;
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal, norda_fis.historico_icms,"
             " norda_fis.apuracao_icms CASCADE");
        for (const char* s : {"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 1");
        pasta = fs::temp_directory_path() /
                ("pgvat_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        fx.empresa({.codigo = 1,
                    .uf = "PE",
                    .razaoSocial = "DOCES DO AGRESTE INDUSTRIA LTDA",
                    .cnpj = "11.444.777/0001-61",
                    .inscricao = kIeEmpresa});
    }
    void TearDown() override {
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 0");
        CaminhoDllInscricao.clear();
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    int apuracao() {
        return std::stoi(value(
            "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final,"
            " ano, mes, valor_saida, valor_entrada, total_debito, total_credito, estorno_credito, estorno_debito,"
            " deducao, saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar)"
            " VALUES (71, 1, 'P', '2024-03-01', '2024-03-31', 2024, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"
            " RETURNING id_apuracao_icms"));
    }
    // An adjustment of the assessment; `tipo` "C" is a credit of record 5800.
    void ajuste(int apuracao, int id, const char* tipo, const char* valor, const char* fundamento) {
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno,"
             " descricao_fundamentacao_legal) VALUES (" +
             std::to_string(id) + ", 'Ajuste', '" + tipo + "', 0, '" + fundamento + "')");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " valor) VALUES (" +
             std::to_string(id) + ", " + std::to_string(apuracao) + ", " + std::to_string(id) + ", " + valor + ")");
    }

    // The golden month: a purchase from a supplier of Pernambuco whose note names another valid
    // registration than the supplier's own (two lines, one a material without product), a second
    // purchase of the same supplier issued under a special regime (situation 08), a sale to a
    // customer of Mato Grosso do Sul and a cancelled one, another month's sale, one credit and one
    // debit of the assessment.
    int mes() {
        const int a = apuracao();
        ajuste(a, 801, "C", "1234.5", "Lei 11.675/1999 | art. 5");
        ajuste(a, 802, "D", "99.99", "Débito");
        const long fornecedor = fx.entidade({.uf = "PE", .nome = "ACUCAR DA MATA LTDA", .inscricao = kIeEntidade});
        const long cliente = fx.entidade({.nome = "DISTRIBUIDORA PANTANAL LTDA"});
        const long cacau = fx.material({.descricao = "CACAU EM PO", .unidade = "KG", .ncm = "18050000"});
        const std::string doce = fx.produto({.descricao = "DOCE DE LEITE PASTOSO 400G", .unidade = "UN", .ncm = "0404.90.00"});
        const long compra = fx.notaEntrada({.entidade = fornecedor, .numero = "4512", .emissao = "2024-03-04",
                                            .entrada = "2024-03-06"})
                                .item({.quantidade = "120.5", .valorUnitario = "3.333"})
                                .item({.material = cacau, .quantidade = "12.3456", .valorUnitario = "10.00"})
                                .id();
        exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '" + std::string(kIeNota) +
             "' WHERE id_nota_fiscal = " + std::to_string(compra));
        const long regime = fx.notaEntrada({.entidade = fornecedor, .numero = "4520", .emissao = "2024-03-18",
                                            .entrada = "2024-03-19"})
                                .item({.produto = doce, .quantidade = "10", .valorUnitario = "7.25"})
                                .id();
        exec("UPDATE norda_nfe.nota_fiscal SET regime_especial_norma_especifica = 1 WHERE id_nota_fiscal = " +
             std::to_string(regime));
        fx.notaSaida({.entidade = cliente, .numero = "901", .emissao = "2024-03-12"})
            .item({.produto = doce, .quantidade = "48", .valorUnitario = "7.25", .frete = "12.40"});
        fx.notaSaida({.entidade = cliente, .numero = "902", .emissao = "2024-03-13",
                      .situacao = testsupport::Situacao::Cancelada})
            .item({.produto = doce});
        fx.notaSaida({.entidade = cliente, .numero = "880", .emissao = "2024-02-28"}).item({.produto = doce});
        return a;
    }

    std::string arquivo() const { return (pasta / "PGVAT-03.txt").string(); }

    std::unique_ptr<TF_ExportacaoPGVAT> forma(int id) {
        return std::unique_ptr<TF_ExportacaoPGVAT>(ui::CreateForm<TF_ExportacaoPGVAT>(
            nullptr, 1, id, text::makeDateTime(2024, 3, 1), text::makeDateTime(2024, 3, 31), " " + arquivo() + "  "));
    }
    std::string gera(int id) {
        auto f = forma(id);
        dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
        f->B_ImprimeClick(nullptr);
        EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Gerado);
        return readFile(arquivo());
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    fs::path pasta;
};

TEST_F(PgvatTest, PernambucoMonthByteForByte) {
    const std::string bytes = gera(mes());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/pgvat/golden/pe-marco.txt"));
    EXPECT_TRUE(Bloco9Consistente(bytes));
    const auto ls = linhas(bytes);
    ASSERT_GE(ls.size(), 9u);
    EXPECT_EQ(ls[0], "0000|PRODCRED|01|01|032024|DOCES DO AGRESTE INDUSTRIA LTDA|11444777000161|018273670");
    EXPECT_EQ(ls[7], "0990|8");
    // The supplier of Pernambuco keeps its own registration, not the note's.
    int fornecedores = 0;
    for (const auto& l : ls)
        if (l.starts_with("0150|") && l.find("ACUCAR DA MATA LTDA") != std::string::npos) {
            EXPECT_EQ(campos(l).at(5), kIeEntidade) << l;
            ++fornecedores;
        }
    EXPECT_EQ(fornecedores, 1);
    // The document of situation 08 keeps its issue date and participant, not its dates and amounts.
    int regime = 0;
    for (const auto& l : ls)
        if (l.starts_with("5200|") && campos(l).at(5) == "4520") {
            const auto c = campos(l);
            EXPECT_EQ(c.at(2), "18032024") << l;
            EXPECT_EQ(c.at(6), "1001") << l;
            for (int i : {7, 8, 9, 10})
                EXPECT_EQ(c.at(static_cast<std::size_t>(i)), " ") << i << ": " << l;
            ++regime;
        }
    EXPECT_EQ(regime, 1);
    // The credit, its "|" a blank; the debit is not a credit.
    EXPECT_NE(bytes.find("\r\n5800|1234,50|Lei 11.675/1999   art. 5\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("99,99"), std::string::npos);
    // The count rows of key 2, zeros included.
    EXPECT_EQ(value("SELECT string_agg(caracter || '=' || trunc(numero), ',' ORDER BY caracter) FROM norda.clausula_in"
                    " WHERE chave = 2"),
              "0000=1,0001=1,0150=2,0300=3,0990=1,5001=1,5200=2,5220=3,5400=1,5440=1,5800=1,5990=1,9001=1");
}

TEST_F(PgvatTest, MonthWithoutDocumentsStillWritesTheCredits) {
    const int a = apuracao();
    ajuste(a, 803, "C", "10", "Credito presumido");
    const auto ls = linhas(gera(a));
    const std::vector<std::string> esperado = {
        "0000|PRODCRED|01|01|032024|DOCES DO AGRESTE INDUSTRIA LTDA|11444777000161|018273670",
        "0001|0",
        "0990|3",
        "5001|1",
        "5800|10,00|Credito presumido",
        "5990|3",
        "9001|0",
        "9900|0000|1",
        "9900|0001|1",
        "9900|0990|1",
        "9900|5001|1",
        "9900|5800|1",
        "9900|5990|1",
        "9900|9001|1",
        "9900|9900|10",
        "9900|9990|1",
        "9900|9999|1",
        "9990|12",
        "9999|19"};
    EXPECT_EQ(ls, esperado);
}

TEST_F(PgvatTest, SubstituteFileIsPurposeTwo) {
    const int a = apuracao();
    auto f = forma(a);
    f->cxRadioGroup1->SetItemIndex(1);
    dialogs.expectInformation("Processamento Concluído!");
    f->B_ImprimeClick(nullptr);
    EXPECT_TRUE(readFile(arquivo()).starts_with("0000|PRODCRED|01|02|032024|"));
}

// Without postal code (or its city) the file cannot carry its 0000 line: the run fails, the
// earlier file stays, nothing is generated.
TEST_F(PgvatTest, CompanyWithoutPostalCodeFails) {
    const int a = mes();
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    { std::ofstream(arquivo(), std::ios::binary) << "anterior\r\n"; }
    auto f = forma(a);
    dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
    try {
        f->B_ImprimeClick(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Empresa sem CEP/cidade cadastrados! O registro 0000 não pode ser gerado.");
    }
    EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou);
    EXPECT_EQ(readFile(arquivo()), "anterior\r\n");
}

// A failure after the file was begun, the registration library missing or the database failing
// mid-run (the credits' table gone): "Erro ao tentar gerar o arquivo!", the error goes on to the
// error form, and the earlier file stays as it was, with no other file beside it.
TEST_F(PgvatTest, AFailureMidRunKeepsTheEarlierFile) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara, desfaz;
        const char* erro; // a part of the error's text
    };
    const std::vector<Caso> casos{
        {"library missing", [&] { CaminhoDllInscricao = (pasta / "nenhuma/").string(); },
         [&] { CaminhoDllInscricao = DLLINSC_DIR; }, "DllInscE32"},
        {"database", [&] { exec("ALTER TABLE norda_fis.historico_icms RENAME TO historico_icms_fora"); },
         [&] { exec("ALTER TABLE norda_fis.historico_icms_fora RENAME TO historico_icms"); }, "historico_icms"},
    };
    const int a = mes();
    for (const Caso& caso : casos) {
        { std::ofstream(arquivo(), std::ios::binary) << "anterior\r\n"; }
        auto f = forma(a);
        caso.prepara();
        dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
        try {
            f->B_ImprimeClick(nullptr);
            ADD_FAILURE() << caso.nome << ": no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(caso.erro), std::string::npos) << caso.nome << ": " << e.what();
        }
        caso.desfaz();
        EXPECT_EQ(f->Resultado(), frame::ResultadoExportacao::Falhou) << caso.nome;
        EXPECT_EQ(readFile(arquivo()), "anterior\r\n") << caso.nome;
        EXPECT_EQ(std::distance(fs::directory_iterator(pasta), {}), 1) << caso.nome;
    }
}

// A supplier whose note's and own registrations both fail is reported; rows other exporters left
// under keys 8, 9 and 12 are not.
TEST_F(PgvatTest, ReportListsOnlyThisRunsFindings) {
    const int a = apuracao();
    const long ruim = fx.entidade({.uf = "PE", .nome = "ENGENHO VELHO LTDA", .inscricao = "032141841"});
    const long compra = fx.notaEntrada({.entidade = ruim, .numero = "77"}).item().id();
    exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '012345602' WHERE id_nota_fiscal = " + std::to_string(compra));
    exec("INSERT INTO norda.clausula_in (chave, numero) VALUES (12, " + std::to_string(compra) + ")");
    auto f = forma(a);
    const std::string fotos = std::string(FISKEL_BUILD_DIR) + "/screenshots/";
    fs::create_directories(fotos);
    ui::SaveScreenshot(*f, fotos + "TF_ExportacaoPGVAT.png", true);
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .answer(ui::mrYes);
    dialogs.expectInformation("Processamento Concluído!");
    EXPECT_TRUE(frametest::onModal([&] { f->B_ImprimeClick(nullptr); },
                                   [&](QWidget* w) {
                                       ui::SaveScreenshot(*w, fotos + "TF_ExportacaoPGVAT-inconsistencias.png");
                                       w->close();
                                   }));
    // The report's first page, as it prints.
    f->Q_Inscricao.Close();
    f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
    f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(text::makeDateTime(2024, 3, 1));
    f->Q_Inscricao.ParamByName("data_final").AsDateTime(text::makeDateTime(2024, 3, 31));
    f->Q_Inscricao.Open();
    report::savePng(report::layOut(f->RB_Inscricao), 0, fotos + "RB_Inscricao-PGVAT.png");
    f->Q_Inscricao.Close();
    EXPECT_EQ(column("SELECT caracter || trunc(numero) FROM norda.clausula_in WHERE chave IN (7, 12)"),
              (std::vector<std::string>{"I" + std::to_string(ruim)}));
    auto q = query(f->Q_Inscricao.SQL.Text());
    q->ParamByName("codigo_empresa").AsInteger(1);
    q->ParamByName("data_inicial").AsDateTime(text::makeDateTime(2024, 3, 1));
    q->ParamByName("data_final").AsDateTime(text::makeDateTime(2024, 3, 31));
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("RELATORIO").AsString(), "Inconsistências Inscrição Estadual");
    EXPECT_EQ(q->FieldByName("COLUNA_DETALHE").AsString(), "Inscrição");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "ENGENHO VELHO LTDA");
    EXPECT_EQ(q->FieldByName("RG_INSCRICAO").AsString(), "032141841");
    EXPECT_EQ(q->FieldByName("CONTADOR").AsInteger(), 1);
    q->Next();
    EXPECT_TRUE(q->Eof());
}

// Each participant's registration as the file writes it, against the registration library: a
// supplier of Pernambuco whose note's registration fails and whose own passes gets its own; one whose
// both fail gets its own and is reported (key 7); a producer's note (origin "FE") keeps its failing
// registration unchecked and unreported. With the setting off nothing is checked: each note's stands.
TEST_F(PgvatTest, EachParticipantsRegistrationAsTheLibraryJudgesIt) {
    struct Participante {
        const char* nome;
        const char* daNota;
        const char* propria;
        bool produtor;
        const char* escrita; // with the check on
        bool relatada;
        long id = 0;
    };
    std::vector<Participante> participantes{
        {"USINA SERRA GRANDE LTDA", "012345602", kIeEntidade, false, kIeEntidade, false},
        {"ENGENHO VELHO LTDA", "012345602", "032141841", false, "032141841", true},
        {"PRODUTOR ENGENHO CANA BRAVA", "012345602", "032141841", true, "012345602", false},
    };
    const int a = apuracao();
    int numero = 500;
    for (auto& p : participantes) {
        p.id = fx.entidade({.uf = "PE", .nome = p.nome, .inscricao = p.propria});
        const long nota = fx.notaEntrada({.entidade = p.id, .numero = std::to_string(++numero)}).item().id();
        exec(std::string("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '") + p.daNota + "', origem = " +
             (p.produtor ? "'FE'" : "NULL") + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }
    for (const bool verifica : {true, false}) {
        exec(std::string("UPDATE norda.config_norda SET validar_inscricao_estadual = ") + (verifica ? "1" : "0"));
        if (verifica)
            dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
                .answer(ui::mrNo);
        const std::string bytes = gera(a);
        std::vector<std::string> relatadas;
        for (const auto& p : participantes) {
            std::string escrita = "-";
            for (const auto& l : linhas(bytes))
                if (l.starts_with("0150|" + std::to_string(p.id) + "|")) escrita = campos(l).at(5);
            EXPECT_EQ(escrita, verifica ? p.escrita : p.daNota) << p.nome << (verifica ? " checked" : " unchecked");
            if (verifica && p.relatada) relatadas.push_back(std::to_string(p.id));
        }
        EXPECT_EQ(column("SELECT trunc(numero) FROM norda.clausula_in WHERE chave = 7 AND caracter = 'I'"), relatadas)
            << (verifica ? "checked" : "unchecked");
    }
}

// Export shipments name their items too, with the product code as stored: the month's export
// sale whose order (invoiced, "F") was shipped in a container of an invoice dated in the month
// gives its stored code beside the "99" code of the exit line; a shipment of another month and an
// order not invoiced give none.
TEST_F(PgvatTest, ExportShipmentsOfTheMonthNameTheirItemsAsStored) {
    const int a = apuracao();
    const long importador = fx.entidade({.uf = "EX", .tipo = 'E', .nome = "DULCES DEL SUR S.A."});
    int id = 0;
    auto exportacao = [&](const std::string& codigo, const char* embarque, const char* situacao) {
        const std::string p = fx.produto({.descricao = "GOIABADA CASCAO " + codigo, .unidade = "CX"});
        exec("UPDATE norda_ven.produto SET codigo_produto = '" + codigo + "' WHERE codigo_produto = '" + p + "'");
        const long nota = fx.notaSaida({.entidade = importador, .emissao = "2024-03-20"})
                              .item({.produto = codigo, .cfop = "7101"})
                              .id();
        ++id;
        const std::string n = std::to_string(nota), i = std::to_string(id);
        exec("INSERT INTO norda_mat.nota_saida (id_nota_fiscal) VALUES (" + n + ")");
        exec("INSERT INTO norda_ven.ordem_venda (id_ordem_venda, id_nota_fiscal, situacao) VALUES (" + i + ", " + n +
             ", '" + situacao + "')");
        exec("INSERT INTO norda_ven.invoice (id_invoice, codigo_empresa_faturamento, data_bl) VALUES (" + i + ", 1, '" +
             embarque + "')");
        exec("INSERT INTO norda_ven.container (id_container, id_invoice, id_ordem_venda, situacao) VALUES (" + i +
             ", " + i + ", " + i + ", 'A')");
    };
    exportacao("M4410", "2024-03-28", "F");
    exportacao("M4411", "2024-04-02", "F");
    exportacao("M4412", "2024-03-28", "A");
    const std::string bytes = gera(a);
    EXPECT_TRUE(Bloco9Consistente(bytes));
    std::vector<std::string> itens;
    for (const auto& l : linhas(bytes))
        if (l.starts_with("0300|")) itens.push_back(campos(l).at(1) + " " + campos(l).at(3));
    EXPECT_EQ(itens, (std::vector<std::string>{"994410 GOIABADA CASCAO M4410", "994411 GOIABADA CASCAO M4411",
                                               "994412 GOIABADA CASCAO M4412", "M4410 GOIABADA CASCAO M4410"}));
}

// An asset on the CIAP in the month names the supplier of its entry (with empty texts where the
// documents' participants have blanks) and its item; one written off in the month does not.
TEST_F(PgvatTest, AssetsOnTheCiapNameTheirSupplierAndItem) {
    const int a = apuracao();
    auto bem = [&](int id, const std::string& fornecedor, const char* baixa) {
        const long e = fx.entidade({.uf = "PE", .nome = fornecedor, .inscricao = kIeEntidade});
        const long m = fx.material({.descricao = "CAMARA FRIA " + fornecedor, .unidade = "UN", .ncm = "84186999",
                                    .tipoItem = 8});
        const long nota = fx.notaEntrada({.entidade = e, .numero = std::to_string(300 + id), .emissao = "2023-06-10"})
                              .item({.material = m, .quantidade = "1", .valorUnitario = "48000.00", .cfop = "1551"})
                              .id();
        exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, sequencial_item_entrada,"
             " data_aquisicao, data_baixa) SELECT " + std::to_string(id) + ", 1, 'CF-" + std::to_string(id) +
             "', 'CAMARA FRIA', id_item_nota, '2023-06-10', " + baixa +
             " FROM norda_mat.item_entrada WHERE id_nota_fiscal = " + std::to_string(nota));
        exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia, valor)"
             " VALUES (" + std::to_string(id) + ", " + std::to_string(id) + ", '2024-03-01', 1000)");
        return std::make_pair(e, m);
    };
    const auto [fornecedor, camara] = bem(1, "REFRIGERACAO RECIFE LTDA", "NULL");
    bem(2, "SUCATAS DO CABO LTDA", "'2024-03-15'");
    const std::string bytes = gera(a);
    EXPECT_TRUE(Bloco9Consistente(bytes));
    std::vector<std::string> registros;
    for (const auto& l : linhas(bytes))
        if (l.starts_with("0150|") || l.starts_with("0300|")) registros.push_back(l);
    const std::string cnpj = value("SELECT norda.so_numero(cpf_cnpj) FROM norda_ven.entidade WHERE codigo_entidade = " +
                                   std::to_string(fornecedor));
    EXPECT_EQ(registros, (std::vector<std::string>{
                             "0150|" + std::to_string(fornecedor) + "|REFRIGERACAO RECIFE LTDA|01058|" + cnpj +
                                 "|032141840|PE|50010000|AVENIDA BRASIL|100| |CENTRO|2611606|",
                             "0300|99" + std::to_string(camara) + "|84186999|CAMARA FRIA REFRIGERACAO RECIFE LTDA|UN"}));
}

// Another clerk's run at the same time keeps its participant rows and count rows: both tables are
// private to the database session.
TEST_F(PgvatTest, AnotherSessionsWorkRowsStay) {
    const int a = mes();
    auto& outra = fx.sessao();
    outra.exec("INSERT INTO norda_nfe.temp_inscricao_estadual_0150 (id_entidade_dest, nome_dest) VALUES ('9', 'OUTRA')");
    outra.exec("INSERT INTO norda.clausula_in (chave, caracter, numero) VALUES (2, '0150', 40), (7, 'I', 9)");
    gera(a);
    EXPECT_EQ(outra.value("SELECT string_agg(id_entidade_dest || nome_dest, ',') FROM"
                          " norda_nfe.temp_inscricao_estadual_0150"),
              "9OUTRA");
    EXPECT_EQ(outra.value("SELECT string_agg(chave || caracter || trunc(numero), ',' ORDER BY chave)"
                          " FROM norda.clausula_in"),
              "20150" "40,7I9");
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.temp_inscricao_estadual_0150"), "2");
    outra.exec("DELETE FROM norda_nfe.temp_inscricao_estadual_0150");
    outra.exec("DELETE FROM norda.clausula_in");
}

// The workbench's PGVAT button: the window is shown over it; a generated file stamps the row and
// is stored with it, a failed run leaves both and the earlier file.
class PgvatBancadaTest : public PgvatTest {
protected:
    void SetUp() override {
        PgvatTest::SetUp();
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) VALUES (norda.usuario_sessao(), 1)");
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, 0, 0");
        exec("SET norda.agora = '2024-04-05 14:03:09'");
        declaracoes::RegistraExportadores(fabrica);
    }
    void TearDown() override {
        lista.reset();
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        PgvatTest::TearDown();
    }
    int mesFechado() {
        const int id = mes();
        exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-04-02', usuario_fechamento = 'ANA',"
             " crc_contador = 'PE-012345/O-1', nome_contador = 'CONTADORA', cpf_contador = 52998224725"
             " WHERE id_apuracao_icms = " + std::to_string(id));
        return id;
    }
    void geraNaBancada(int id, const std::function<void(TF_ExportacaoPGVAT&)>& janela) {
        bool mostrada = false;
        bancadatest::GeraNaBancada(
            lista, fabrica, 1, id,
            [&](TF_ApuracaoIcmsIPIDetalhe& d) {
                d.EdtSalvarEmPGVAT->SetText(arquivo());
                d.b_GerarArquivoPGVAT->Click();
            },
            [&](QWidget* w) {
                mostrada = w->objectName() == "F_ExportacaoPGVAT" && F_ExportacaoPGVAT;
                if (mostrada) janela(*F_ExportacaoPGVAT);
            });
        EXPECT_TRUE(mostrada);
    }
    std::string selo(int id) {
        return value("SELECT coalesce(usuario_geracao_pgvat, '-') || ' ' ||"
                     " coalesce(to_char(data_geracao_pgvat, 'DD/MM/YYYY'), '-') || ' ' ||"
                     " coalesce(encode(arquivo_pgvat, 'hex'), '-') FROM norda_fis.apuracao_icms"
                     " WHERE id_apuracao_icms = " + std::to_string(id));
    }

    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(PgvatBancadaTest, AGeneratedFileIsStampedAndStored) {
    const int id = mesFechado();
    geraNaBancada(id, [&](TF_ExportacaoPGVAT& f) {
        EXPECT_EQ(f.Caption(), "PGVAT Versão 1.0.0.2");
        EXPECT_EQ(f.v_caminhoArquivo, arquivo());
        dialogs.expectInformation("Processamento Concluído!").buttons(ui::mbOK);
        f.B_Imprime->Click();
    });
    const std::string bytes = readFile(arquivo());
    ASSERT_TRUE(bytes.starts_with("0000|PRODCRED|")) << bytes;
    static const char* d = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes)
        hex += {d[c >> 4], d[c & 15]};
    EXPECT_EQ(selo(id), value("SELECT norda.usuario_sessao()") + " 05/04/2024 " + hex);
}

TEST_F(PgvatBancadaTest, AFailedRunStampsAndStoresNothing) {
    const int id = mesFechado();
    exec("UPDATE norda_fis.empresa SET cep = NULL WHERE codigo_empresa = 1");
    { std::ofstream(arquivo(), std::ios::binary) << "anterior\r\n"; }
    geraNaBancada(id, [&](TF_ExportacaoPGVAT& f) {
        dialogs.expectInformation("Erro ao tentar gerar o arquivo!");
        EXPECT_ANY_THROW(f.B_Imprime->Click());
    });
    EXPECT_EQ(selo(id), "- - -");
    EXPECT_EQ(readFile(arquivo()), "anterior\r\n");
}

} // namespace
