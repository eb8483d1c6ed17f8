#include "assessment/Exportadores.h"
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "declarations/Exportadores.h"
#include "declarations/dief/U_ExportacaoDIEF.h"
#include "declarations/dief/U_ExportarDIEFDetImpostosDevidos.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/frame/ModalWatch.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using testsupport::readFile;

constexpr int kBelem = 301;
constexpr int kMaraba = 302; // a branch of Belém's company, same group

// What the DIEF window reads of the assessment forms: the workbench's row, the list's company and the
// path edit.
class Formularios : public exportacao::FormulariosApuracao {
public:
    Formularios() {
        apuracao.SQL = "SELECT a.*, '01.00.00' AS versao_dief FROM norda_fis.apuracao_icms a"
                       " WHERE a.id_apuracao_icms = :ID";
        apuracao.CachedUpdates = true;
        empresa.SQL = "SELECT e.uf FROM norda_fis.empresa e WHERE e.codigo_empresa = 301";
    }
    db::Query& QryEmpresa() override { return empresa; }
    db::Query& Apuracao() override { return apuracao; }
    db::Variant EmpresaEscolhida() override { return db::Variant(kBelem); }
    std::string SalvarEm(std::string_view edit) override {
        EXPECT_EQ(edit, "edtSalvarEmDIEF");
        return caminho;
    }
    void abre(int id) {
        apuracao.Close();
        apuracao.ParamByName("ID").AsInteger(id);
        apuracao.Open();
    }

    db::Query apuracao{"Data_Base"};
    db::Query empresa{"Data_Base"};
    std::string caminho;
};

class DiefTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        pasta = std::filesystem::temp_directory_path() /
                ("dief_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pasta);
        formularios.caminho = "  " + arquivo() + " ";
        exec("SET norda.agora = '2024-03-12 10:20:30'");
        limpa();
        fx.empresa({.codigo = kBelem,
                    .uf = "PA",
                    .razaoSocial = "Frigorífico Amazônia Ltda",
                    .cnpj = "05.054.671/0001-59",
                    .inscricao = "15.227.415-1"});
        fx.empresa({.codigo = kMaraba, .uf = "PA", .razaoSocial = "Frigorífico Amazônia Ltda - Marabá", .matriz = kBelem});
        exec("UPDATE norda_fis.empresa SET cep = '66010000', endereco = 'AVENIDA PRESIDENTE VARGAS, 800',"
             " bairro = 'CAMPINA', fone = '(91) 3222-4455', email = 'fiscal@amazonia.com.br',"
             " nome_fantasia = 'FRIGOAMAZONIA' WHERE codigo_empresa = 301");
        exec("UPDATE norda_fis.empresa SET cep = '68500000' WHERE codigo_empresa = 302");
        exec("UPDATE norda_fin.cidade SET codigo_gia = '0427' WHERE id_cidade = 3603");
        exec("UPDATE norda_fin.cidade SET codigo_gia = '0302' WHERE id_cidade = 3604");
        exec("INSERT INTO norda_mat.natureza_operacao (codigo_natureza_operacao, descricao, operacao) VALUES"
             " (1102, 'Compra para comercialização', 'E'), (1403, 'Compra em operação com ST', 'E'),"
             " (2403, 'Compra em operação com ST', 'E'), (5405, 'Venda com ST retido anteriormente', 'S')"
             " ON CONFLICT DO NOTHING");
        exec("UPDATE norda_mat.natureza_operacao SET operacao_st_dief = NULL");
        exec("UPDATE norda_mat.natureza_operacao SET operacao_st_dief = '1' WHERE codigo_natureza_operacao IN (1403, 5405)");
        exec("UPDATE norda_mat.natureza_operacao SET operacao_st_dief = '4' WHERE codigo_natureza_operacao = 2403");
        exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_empresa (usuario, codigo_empresa) SELECT norda.usuario_sessao(), c"
             " FROM unnest(ARRAY[301, 302]) c");
        permissao(0);
        exportacao::setFormulariosApuracao(&formularios);
    }
    void TearDown() override {
        exportacao::setFormulariosApuracao(nullptr);
        std::filesystem::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    void limpa() {
        for (const char* t : {"norda_fis.dief_anexo_iii", "norda_fis.saldo_conta", "norda_fis.despesas_contas_dief",
                              "norda_fis.estoque_contas_dief", "norda_fis.conta_contabil",
                              "norda_ven.item_saida_produto", "norda_mat.item_nota_servico", "norda_mat.item_entrada",
                              "norda_nfe.nota_fiscal_devolucao", "norda_fis.observacao_livro",
                              "norda_nfe.nota_fiscal_ajuste", "norda_nfe.nota_fiscal", "norda_fis.apuracao_icms_item",
                              "norda_fis.relacionamento_apuracao_icms", "norda_fis.apuracao_icms",
                              "norda_fis.historico_icms", "norda_fis.configuracao_exercicio"})
            exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM norda_fis.filial WHERE codigo_empresa >= 300 OR codigo_empresa_filial >= 300");
        exec("DELETE FROM norda_fis.empresa WHERE codigo_empresa >= 300");
    }
    void permissao(int semAlteracao) {
        exec("DELETE FROM norda.usuario_permissao WHERE usuario = norda.usuario_sessao()");
        exec("INSERT INTO norda.usuario_permissao SELECT norda.usuario_sessao(), 0, " + std::to_string(semAlteracao) +
             ", 0");
    }

    std::string arquivo() const { return (pasta / "DIEF.txt").string(); }

    // February 2024 of Belém's company, closed, with its totals.
    int apuracao(int mes = 2) {
        const int id = ++proximo_;
        const std::string ini = "2024-0" + std::to_string(mes) + "-01";
        exec("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, mes, ano, data_inicial,"
             " data_final, valor_saida, valor_entrada, total_debito, total_credito, estorno_credito, estorno_debito,"
             " deducao, saldo_credor_periodo_anterior, saldo_devedor, imposto_recolher, saldo_credor_transportar,"
             " data_fechamento) VALUES (" +
             std::to_string(id) + ", 301, 'P', " + std::to_string(mes) + ", 2024, '" + ini + "', (DATE '" + ini +
             "' + interval '1 month' - interval '1 day'), 5400.25, 1200.5, 5650.25, 1310.5, 10.5, 0, 0, 100,"
             " 4339.75, 4339.75, 0, '2024-03-05')");
        item(id, "D", "240.00");
        item(id, "C", "10.00");
        item(id, "C", "15.00", 1);
        return id;
    }
    void item(int apuracao, const char* tipo, const char* valor, int dief = 0) {
        const int id = ++proximo_;
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, dief) VALUES (" +
             std::to_string(id) + ", 'Ajuste', '" + tipo + "', 0, " + std::to_string(dief) + ")");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " valor) VALUES (" +
             std::to_string(id) + ", " + std::to_string(apuracao) + ", " + std::to_string(id) + ", " + valor + ")");
    }
    void contador() {
        exec("INSERT INTO norda_fis.configuracao_exercicio (codigo_empresa, exercicio, data_inicio, data_final,"
             " contador_nome, contador_cpf, contador_crc, contador_fone, contador_email, contador_uf) VALUES"
             " (301, 2024, '2024-01-01', '2024-12-31', 'Raimundo Nonato Ferreira', '529.982.247-25', 'PA-012345',"
             "  '(91) 98123-4567', 'raimundo@contabil.com.br', 'PA')");
    }
    void anexoIII(int apuracao, int receita, const char* valor, const char* ressarcimento, const char* total) {
        exec("INSERT INTO norda_fis.dief_anexo_iii VALUES (nextval('norda_fis.sq_dief_anexo_iii'), " +
             std::to_string(apuracao) + ", " + std::to_string(receita) + ", " + valor + ", " + ressarcimento + ", " +
             total + ")");
    }
    // The previous year's ledger: expenses of two categories, stock of all three (category 3 left
    // out of the stock totals), on the head office and on the branch.
    void razao() {
        exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, codigo_empresa, descricao,"
             " grupo_contas, tipo_classificacao) VALUES"
             " (1, '1', 301, 'ATIVO', '01', 'S'), (11, '1.1', 301, 'MERCADORIAS', '01', 'A'),"
             " (12, '1.2', 301, 'MATERIAS-PRIMAS', '01', 'A'), (13, '1.3', 301, 'BENS DE TERCEIROS', '01', 'A'),"
             " (4, '4', 301, 'DESPESAS', '04', 'S'), (41, '4.1', 301, 'ENERGIA ELETRICA', '04', 'D'),"
             " (42, '4.2', 301, 'FRETES', '04', 'D')");
        exec("INSERT INTO norda_fis.despesas_contas_dief VALUES (2, 41), (8, 42)");
        exec("INSERT INTO norda_fis.estoque_contas_dief VALUES (1, 11), (2, 12), (3, 13)");
        const std::string filial =
            value("SELECT id_filial FROM norda_fis.filial WHERE codigo_empresa_filial = 302");
        exec("INSERT INTO norda_fis.saldo_conta (codigo_conta_contabil, id_filial, data, total_debito, total_credito)"
             " VALUES (11, NULL, '2022-06-30', 50000, 12000.5), (11, NULL, '2023-03-31', 8000, 3000),"
             " (12, " + filial + ", '2022-11-30', 20000, 0), (12, " + filial + ", '2023-08-31', 1500.25, 500),"
             " (13, NULL, '2022-12-31', 7000, 0), (41, NULL, '2023-05-31', 1830.9, 0),"
             " (42, " + filial + ", '2023-09-30', 1200, 100), (42, NULL, '2024-01-31', 999, 0)");
    }
    // The month's documents: a purchase within the state and one from another with ST, a sale with ST
    // already withheld, a cancelled note.
    void notas() {
        const long pa = fx.entidade(
            {.uf = "PA", .nome = "Distribuidora Paraense", .documento = "33.000.167/0001-01", .inscricao = "15.123.456-9"});
        const long sp = fx.entidade({.uf = "SP", .documento = "61.585.865/0001-51"});
        const long pf = fx.entidade({.uf = "PA", .tipo = 'F', .documento = "123.456.789-09"});
        exec("UPDATE norda_ven.entidade SET id_cidade = 3604 WHERE codigo_entidade = " + std::to_string(pf));
        const long atacado = fx.entidade(
            {.uf = "PA", .nome = "Atacado Belenense", .documento = "60.746.948/0001-12", .inscricao = "15.654.321-0"});
        fx.notaEntrada({.empresa = kBelem, .entidade = atacado, .numero = "1000", .emissao = "2024-02-03"})
            .item({.valorUnitario = "30.00", .cfop = "1102"});
        fx.notaEntrada({.empresa = kBelem, .entidade = pa, .numero = "1001", .emissao = "2024-02-05"})
            .item({.valorUnitario = "12.00", .cfop = "1403", .baseSt = "150.00", .aliquotaSt = "17", .valorSt = "5.10"});
        fx.notaEntrada({.empresa = kBelem, .entidade = sp, .numero = "1002", .emissao = "2024-02-10"})
            .item({.valorUnitario = "40.00", .cfop = "2403", .baseSt = "500.00", .aliquotaSt = "17", .valorSt = "37.00"});
        fx.notaSaida({.empresa = kBelem, .entidade = pf, .numero = "2001", .emissao = "2024-02-15"})
            .item({.valorUnitario = "55.00", .cfop = "5405", .cst = "060", .aliquotaIcms = "0"});
        fx.notaSaida({.empresa = kMaraba, .entidade = pa, .numero = "3001", .emissao = "2024-02-20"})
            .item({.valorUnitario = "25.00", .cfop = "5405", .cst = "060", .aliquotaIcms = "0"});
        fx.notaSaida({.empresa = kBelem, .entidade = pa, .numero = "2002", .emissao = "2024-02-16",
                      .situacao = testsupport::Situacao::Cancelada})
            .item({.cfop = "5405", .cst = "060", .aliquotaIcms = "0"});
    }

    // The window over the month, shown as the workbench shows it; `acao` runs while it is up.
    void janela(int id, const std::function<void(TF_ExportacaoDIEF&)>& acao) {
        formularios.abre(id);
        F_ExportacaoDIEF = ui::CreateForm<TF_ExportacaoDIEF>(nullptr);
        std::unique_ptr<TF_ExportacaoDIEF> f(F_ExportacaoDIEF);
        bool rodou = false;
        QTimer::singleShot(0, [&] {
            try {
                acao(*f);
            } catch (const std::exception& e) {
                erro = e.what();
            }
            rodou = true;
            f->Close();
        });
        f->ShowModal();
        F_ExportacaoDIEF = nullptr;
        EXPECT_TRUE(rodou);
    }
    // Generates with the window as it stands, expecting the success message.
    static void gera(TF_ExportacaoDIEF& f) { f.B_VisualizaClick(&f); }

    std::string selo(int id) {
        return value("SELECT coalesce(usuario_geracao_dief, '-') || ' ' || coalesce(to_char(data_geracao_dief,"
                     " 'DD/MM/YYYY HH24:MI:SS'), '-') || ' ' || coalesce(length(arquivo_dief)::text, '-')"
                     " FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                     std::to_string(id));
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    Formularios formularios;
    std::filesystem::path pasta;
    std::string erro;
    int proximo_ = 7000;
};

void esperaSucesso(ui::ScriptedDialogs& dialogs) {
    dialogs.expectInformation("Arquivo DIEF gerado com sucesso!").caption("Exportação DIEF");
}

TEST_F(DiefTest, FebruaryWithThePreviousYearAndTwoAnnexIIIRows) {
    contador();
    razao();
    notas();
    const int id = apuracao();
    anexoIII(id, 1, "120.00", "20.00", "100.00");
    anexoIII(id, 3, "35.50", "0", "35.50");
    esperaSucesso(dialogs);
    janela(id, [&](TF_ExportacaoDIEF& f) {
        EXPECT_TRUE(f.tbsAnoAnterior->TabVisible());
        EXPECT_EQ(f.dbeContador->Text(), "Raimundo Nonato Ferreira");
        f.cbxGeraDados->SetChecked(true);
        EXPECT_EQ(f.Q_Despesas.RecordCount(), 10);
        EXPECT_EQ(f.Q_Estoque.RecordCount(), 3);
        gera(f);
        EXPECT_EQ(f.Resultado, frame::ResultadoExportacao::Gerado);
    });
    EXPECT_EQ(erro, "");
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/dief/golden/pa-fevereiro-ano-anterior.txt"));
    EXPECT_EQ(selo(id), value("SELECT norda.usuario_sessao()") + " 12/03/2024 10:20:30 " + std::to_string(bytes.size()));
    EXPECT_EQ(value("SELECT tipo_declaracao_dief || nome_contador_dief || gera_dados_ano_anterior"
                    " FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " + std::to_string(id)),
              "01Raimundo Nonato Ferreira1");
    // Nothing left pending in the workbench's row.
    EXPECT_EQ(formularios.apuracao.State(), db::DataSetState::Browse);
    EXPECT_FALSE(formularios.apuracao.FieldByName("USUARIO_GERACAO_DIEF").IsNull());
}

TEST_F(DiefTest, UncheckedTheYearBeforeIsZeroLinesAndRecordsKeepTheirLengths) {
    contador();
    razao();
    notas();
    const int id = apuracao();
    esperaSucesso(dialogs);
    janela(id, [&](TF_ExportacaoDIEF& f) { gera(f); });
    EXPECT_EQ(erro, "");
    const std::string bytes = readFile(arquivo());
    EXPECT_TRUE(testsupport::MatchesGolden(bytes, "declarations/dief/golden/pa-fevereiro.txt"));
    const std::map<std::string, std::size_t> tamanho{{"8810", 687}, {"8811", 78},  {"8812", 46},
                                                     {"8813", 158}, {"8814", 60},  {"8815", 60},
                                                     {"8818", 144}, {"8819", 242}, {"8820", 130},
                                                     {"8821", 56},  {"8823", 57}};
    for (std::size_t p = 0; p < bytes.size();) {
        const auto fim = bytes.find("\r\n", p);
        ASSERT_NE(fim, std::string::npos);
        const std::string l = bytes.substr(p, fim - p);
        EXPECT_EQ(l.size(), tamanho.at(l.substr(0, 4))) << l;
        p = fim + 2;
    }
}

TEST_F(DiefTest, AnyOtherMonthHidesThePreviousYearAndAFreshGroupStartsWithTheDefaults) {
    const int id = apuracao(3);
    janela(id, [&](TF_ExportacaoDIEF& f) {
        EXPECT_FALSE(f.tbsAnoAnterior->TabVisible());
        EXPECT_EQ(f.Q_Dief.FieldByName("TIPO_DECLARACAO_DIEF").AsString(), "01");
        EXPECT_EQ(f.cmbTipoDeclaracao->Text(), "01 - Normal");
        EXPECT_EQ(f.cmbFormaTributacao->Text(), "1 - Caixa");
        EXPECT_EQ(f.dbeContador->Text(), "");
        // Without an accountant the run stops before writing anything.
        dialogs.expectWarning("É necessário informar o responsável. Por favor, verifique!");
        EXPECT_THROW(gera(f), ui::SilentAbort);
    });
    EXPECT_EQ(value("SELECT coalesce(tipo_declaracao_dief, '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                    std::to_string(id)),
              "-");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

// The parameters of the group's last generated DIEF are proposed, whatever its period.
TEST_F(DiefTest, TheGroupsLastGeneratedParametersAreProposed) {
    const int anterior = apuracao(1);
    exec("UPDATE norda_fis.apuracao_icms SET usuario_geracao_dief = 'ANA', tipo_declaracao_dief = '02',"
         " tipo_tributacao_imposto_dief = 3, forma_tributacao_imposto_dief = 2, tipo_contribuinte_dief = 0,"
         " nome_contador_dief = 'Contadora de Janeiro', cpf_contador_dief = '04252011000110'"
         " WHERE id_apuracao_icms = " +
         std::to_string(anterior));
    const int id = apuracao();
    esperaSucesso(dialogs);
    janela(id, [&](TF_ExportacaoDIEF& f) {
        EXPECT_EQ(f.cmbTipoDeclaracao->Text(), "02 - Substutiva");
        EXPECT_EQ(f.cmbTipoTributacao->Text(), "3 - Lucro Real");
        EXPECT_EQ(f.dbeContador->Text(), "Contadora de Janeiro");
        gera(f);
    });
    const std::string l = readFile(arquivo()).substr(0, 687);
    // A CNPJ as the accountant's document takes no blanks in front.
    EXPECT_EQ(l.substr(670, 14), "04252011000110") << l;
    EXPECT_EQ(l.substr(11, 2), "02");
}

TEST_F(DiefTest, AnErrorInsideARecordsRowsEndsTheRunStoringAndStampingNothing) {
    contador();
    const int id = apuracao();
    fx.notaEntrada({.empresa = kBelem, .uf = "PA", .numero = "1", .emissao = "2024-02-05"})
        .item({.quantidade = "1000", .valorUnitario = "2000000000.00", .cfop = "1102"});
    std::ofstream(arquivo(), std::ios::binary) << "DIEF de janeiro\r\n";
    janela(id, [&](TF_ExportacaoDIEF& f) {
        gera(f);
        EXPECT_EQ(f.Resultado, frame::ResultadoExportacao::Falhou);
    });
    EXPECT_EQ(erro, "Houve uma falha na geração do Arquivo DIEF: Valor 2000000000000 não cabe no campo VALOR_CONTABIL"
                    " do registro 88-11.");
    EXPECT_EQ(selo(id), "- - -");
    EXPECT_EQ(readFile(arquivo()), "DIEF de janeiro\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta), {}), 1);
    // The parameters were stored before the file.
    EXPECT_EQ(value("SELECT nome_contador_dief FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                    std::to_string(id)),
              "Raimundo Nonato Ferreira");
}

TEST_F(DiefTest, TenToTheTwelfthHasNoRoomInRecordEighteen) {
    contador();
    const int id = apuracao();
    exec("UPDATE norda_fis.apuracao_icms SET valor_saida = 1000000000000 WHERE id_apuracao_icms = " +
         std::to_string(id));
    janela(id, [&](TF_ExportacaoDIEF& f) { gera(f); });
    EXPECT_EQ(erro, "Houve uma falha na geração do Arquivo DIEF: Valor 1000000000000 não cabe no campo V1 do registro"
                    " 88-18.");
    EXPECT_EQ(selo(id), "- - -");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

TEST_F(DiefTest, AnAnnexIIStopKeepsTheParametersAndStampsNothing) {
    contador();
    notas();
    const int id = apuracao();
    exec("UPDATE norda_mat.natureza_operacao SET operacao_st_dief = NULL WHERE codigo_natureza_operacao IN (2403, 5405)");
    dialogs.expectError("Atenção! Encontramos CFOPs no registros do tipo 88 - Subtipo 23 - Anexo II com o campo "
                        "\"Operação ST DIEF\" sem preenchimento! Por favor, verifique os códigos (2403,5405)");
    janela(id, [&](TF_ExportacaoDIEF& f) { EXPECT_THROW(gera(f), ui::SilentAbort); });
    EXPECT_EQ(selo(id), "- - -");
    EXPECT_EQ(value("SELECT tipo_declaracao_dief || ' ' || nome_contador_dief FROM norda_fis.apuracao_icms"
                    " WHERE id_apuracao_icms = " +
                    std::to_string(id)),
              "01 Raimundo Nonato Ferreira");
    EXPECT_FALSE(std::filesystem::exists(arquivo()));
}

TEST_F(DiefTest, AReadOnlyAuditorWritesNothing) {
    contador();
    const int id = apuracao();
    permissao(1);
    dialogs.expectWarning("Usuário sem permissão para alterar registros!");
    janela(id, [&](TF_ExportacaoDIEF& f) { EXPECT_THROW(gera(f), ui::SilentAbort); });
    EXPECT_EQ(value("SELECT coalesce(nome_contador_dief, '-') FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = " +
                    std::to_string(id)),
              "-");
    EXPECT_EQ(selo(id), "- - -");
    // Nor for a company outside the user's.
    permissao(0);
    exec("DELETE FROM norda.usuario_empresa WHERE usuario = norda.usuario_sessao()");
    dialogs.expectWarning("Usuário sem permissão para alterar registros!");
    janela(id, [&](TF_ExportacaoDIEF& f) { EXPECT_THROW(gera(f), ui::SilentAbort); });
    EXPECT_EQ(selo(id), "- - -");
}

// ---- Annex III --------------------------------------------------------------------------------

class DiefAnexoIIITest : public DiefTest {
protected:
    // Runs `passos` on the dialog once it is shown by the button.
    void noDialogo(std::function<void(TF_ExportarDIEFDetImpostosDevidos&)> passos) {
        QTimer::singleShot(0, [passos] {
            ASSERT_NE(F_ExportarDIEFDetImpostosDevidos, nullptr);
            try {
                passos(*F_ExportarDIEFDetImpostosDevidos);
            } catch (const ui::SilentAbort&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "in the dialog: " << e.what();
            }
            // Whatever the steps left, the dialog goes without a question.
            if (F_ExportarDIEFDetImpostosDevidos && F_ExportarDIEFDetImpostosDevidos->isVisible()) {
                F_ExportarDIEFDetImpostosDevidos->Cancela();
                F_ExportarDIEFDetImpostosDevidos->Close();
            }
        });
    }
    // Types the text over the edit's and leaves it.
    static void digita(ui::DBEdit* e, const std::string& texto) {
        e->SetFocus();
        e->end(false);
        for (std::size_t n = e->Text().size(); n > 0; --n)
            QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(texto));
        e->DoExit();
    }
    std::string linhas(int id) {
        return value("SELECT coalesce(string_agg(o.codigo || ':' || x.valor || ':' || x.ressarcimento || ':' ||"
                     " coalesce(x.valor_total::text, '-'), ' ' ORDER BY x.id_dief_anexo_iii), '-')"
                     " FROM norda_fis.dief_anexo_iii x JOIN norda_fis.dief_outras_obrigacoes o USING"
                     " (id_dief_outras_obrigacoes) WHERE x.id_apuracao_icms = " +
                     std::to_string(id));
    }
};

TEST_F(DiefAnexoIIITest, IncludeAlterAndDeleteRows) {
    const int id = apuracao();
    anexoIII(id, 1, "120.00", "20.00", "100.00");
    janela(id, [&](TF_ExportacaoDIEF& f) {
        // A new row: its month, no refund; the total follows the amounts.
        noDialogo([&](TF_ExportarDIEFDetImpostosDevidos& d) {
            EXPECT_EQ(d.dbtReferencia->Caption(), "02/2024");
            EXPECT_EQ(f.Q_AnexoIII.FieldByName("RESSARCIMENTO").AsString(), "0");
            digita(d.dbeReceita, "1244");
            EXPECT_EQ(d.dbtReceita->Caption(), "ICMS - Diferencial de Alíquota");
            digita(d.dbeValor, "80,00");
            digita(d.dbeRessarcimento, "100,00");
            EXPECT_EQ(f.Q_AnexoIII.FieldByName("VALOR_TOTAL").AsDecimal().str(), "-20.00");
            d.B_Grava->Click();
        });
        f.btnIncluirAnexoIII->Click();
        EXPECT_EQ(linhas(id), "1113:120.00:20.00:100.00 1244:80.00:100.00:-20.00");
        // A code already stored for the month is refused (the new row stands where it was inserted).
        ASSERT_TRUE(f.Q_AnexoIII.Locate("CODIGO", db::Variant(1113)));
        dialogs.expectInformation("Código da Receita, já informado no Anexo III !");
        noDialogo([&](TF_ExportarDIEFDetImpostosDevidos& d) {
            EXPECT_THROW(digita(d.dbeReceita, "1244"), ui::SilentAbort);
            d.Cancela();
        });
        f.btnAlteraAnexoIIIClick(nullptr);
        EXPECT_EQ(linhas(id), "1113:120.00:20.00:100.00 1244:80.00:100.00:-20.00");
        dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
        f.Q_AnexoIII.First();
        f.btnExcluirAnexoIIIClick(nullptr);
        EXPECT_EQ(linhas(id), "1244:80.00:100.00:-20.00");
        EXPECT_EQ(F_ExportarDIEFDetImpostosDevidos, nullptr);
    });
    EXPECT_EQ(erro, "");
}

TEST_F(DiefAnexoIIITest, OnAnEmptyAnnexAlterAndDeleteDoNothing) {
    const int id = apuracao();
    // Also for a clerk who may not insert: "Alterar" on no row made one, unasked.
    for (const int semInclusao : {0, 1}) {
        SCOPED_TRACE(semInclusao ? "no right to insert" : "every right");
        exec("UPDATE norda.usuario_permissao SET no_insert = " + std::to_string(semInclusao) +
             " WHERE usuario = norda.usuario_sessao()");
        janela(id, [&](TF_ExportacaoDIEF& f) {
            ASSERT_TRUE(f.Q_AnexoIII.IsEmpty());
            for (ui::SpeedButton* b : {f.btnAlteraAnexoIII, f.btnExcluirAnexoIII}) {
                SCOPED_TRACE(b->Name());
                const bool abriu = frametest::onModal([&] { b->Click(); }, [](QWidget* w) {
                    if (auto* d = F_ExportarDIEFDetImpostosDevidos) d->Cancela();
                    w->close();
                });
                EXPECT_FALSE(abriu) << "no dialog";
                EXPECT_TRUE(f.Q_AnexoIII.IsEmpty()) << "no row";
                EXPECT_EQ(F_ExportarDIEFDetImpostosDevidos, nullptr);
            }
        });
        EXPECT_EQ(erro, "");
        EXPECT_TRUE(dialogs.shown().empty()) << "no question, no message";
        EXPECT_EQ(linhas(id), "-");
    }
}

TEST_F(DiefAnexoIIITest, TheSaveRefusesWithoutRevenueOrValue) {
    const int id = apuracao();
    janela(id, [&](TF_ExportacaoDIEF& f) {
        dialogs.expectInformation("Informe o Campo Receita! ");
        dialogs.expectInformation("Código da Receita e Valor, campos Obrigatório informar no Anexo III !");
        noDialogo([&](TF_ExportarDIEFDetImpostosDevidos& d) {
            d.B_Grava->Click();
            // A code not in the table leaves the row without a revenue.
            digita(d.dbeReceita, "9999");
            EXPECT_THROW(d.B_GravaClick(nullptr), ui::SilentAbort);
            EXPECT_TRUE(d.isVisible());
            d.Cancela();
        });
        f.btnIncluirAnexoIIIClick(nullptr);
    });
    EXPECT_EQ(linhas(id), "-");
}

// ---- Pictures -----------------------------------------------------------------------------------

TEST_F(DiefTest, PicturesOfTheWindowAndTheAnnexIIIDialog) {
    contador();
    razao();
    const int id = apuracao();
    anexoIII(id, 1, "120.00", "20.00", "100.00");
    const std::string fotos = std::string(FISKEL_SHOTS_DIR) + "/";
    std::filesystem::create_directories(fotos);
    janela(id, [&](TF_ExportacaoDIEF& f) {
        // The window opens on "Apuração do ICMS" with the accountant of the fiscal year.
        EXPECT_EQ(f.pgcImpostos->ActivePage(), f.tbsApuracaoICMS);
        EXPECT_FALSE(f.dbeContador->Text().empty());
        ui::SaveScreenshot(f, fotos + "TF_ExportacaoDIEF-apuracao.png", true);
        f.pgcImpostos->SetActivePage(f.tbsAnoAnterior);
        f.cbxGeraDados->SetChecked(true);
        EXPECT_EQ(f.pgcImpostos->ActivePage(), f.tbsAnoAnterior);
        EXPECT_TRUE(f.Q_Despesas.Active());
        ui::SaveScreenshot(f, fotos + "TF_ExportacaoDIEF-ano-anterior.png", true);
        f.pgcImpostos->SetActivePage(f.tbsAnexoIII);
        // The annex III page with the month's one row.
        EXPECT_EQ(f.pgcImpostos->ActivePage(), f.tbsAnexoIII);
        EXPECT_EQ(f.Q_AnexoIII.RecordCount(), 1);
        ui::SaveScreenshot(f, fotos + "TF_ExportacaoDIEF-anexo-iii.png", true);
        QTimer::singleShot(0, [&] {
            ui::SaveScreenshot(*F_ExportarDIEFDetImpostosDevidos, fotos + "TF_ExportarDIEFDetImpostosDevidos.png", true);
            F_ExportarDIEFDetImpostosDevidos->Cancela();
            F_ExportarDIEFDetImpostosDevidos->Close();
        });
        f.btnAlteraAnexoIIIClick(nullptr);
    });
    EXPECT_EQ(erro, "");
    EXPECT_TRUE(std::filesystem::exists(fotos + "TF_ExportarDIEFDetImpostosDevidos.png"));
}


// ---- Through the workbench's DIEF button ---------------------------------------------------------

namespace bancada {

// The DIEF button of a closed month, the window shown over the workbench and its file generated there:
// the row gets the stamp and the file and no edit of it is left for the workbench to save.
class DiefBancadaTest : public DiefTest {
protected:
    void SetUp() override {
        DiefTest::SetUp();
        exportacao::setFormulariosApuracao(nullptr);
        declaracoes::RegistraExportadores(fabrica);
    }
    void TearDown() override {
        lista.reset();
        DiefTest::TearDown();
    }
    exportacao::Fabrica fabrica;
    std::unique_ptr<TF_ApuracaoIcmsIPI> lista;
};

TEST_F(DiefBancadaTest, GeneratesFromTheWorkbenchAndStoresTheFileWithTheStamp) {
    contador();
    const int id = apuracao();
    exec("UPDATE norda_fis.apuracao_icms SET usuario_fechamento = 'ANA', crc_contador = 'CRC-1',"
         " nome_contador = 'CONTADORA', cpf_contador = 52998224725");
    lista.reset(ui::CreateForm<TF_ApuracaoIcmsIPI>(nullptr));
    lista->FormShow(nullptr);
    ASSERT_TRUE(lista->QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(kBelem)));
    ASSERT_TRUE(lista->MainTable->Locate("ID_APURACAO_ICMS", db::Variant(id)));
    bool rodou = false, mostrada = false;
    esperaSucesso(dialogs);
    QTimer::singleShot(0, [&] {
        auto& d = *lista->Detalhe;
        d.Exportadores = &fabrica;
        d.edtSalvarEmDIEF->SetText(arquivo());
        // Waits, while the click runs, for the DIEF window to be shown over the workbench.
        QTimer espia;
        QObject::connect(&espia, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "F_ExportacaoDIEF" || !F_ExportacaoDIEF) return;
            espia.stop();
            mostrada = true;
            EXPECT_EQ(F_ExportacaoDIEF->dbeContador->Text(), "Raimundo Nonato Ferreira");
            try {
                F_ExportacaoDIEF->B_Visualiza->Click();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            F_ExportacaoDIEF->Close();
        });
        espia.start(10);
        try {
            d.b_GerarArquivoDIEF->Click();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "in the workbench: " << e.what();
        }
        espia.stop();
        EXPECT_NE(d.MainTable->State(), db::DataSetState::Edit);
        EXPECT_FALSE(d.MainTable->FieldByName("USUARIO_GERACAO_DIEF").IsNull());
        rodou = true;
        d.Cancela();
        d.Close();
    });
    lista->B_AlteraClick(nullptr);
    EXPECT_TRUE(rodou);
    EXPECT_TRUE(mostrada);
    const std::string bytes = readFile(arquivo());
    ASSERT_TRUE(bytes.starts_with("8810")) << bytes;
    EXPECT_EQ(selo(id), value("SELECT norda.usuario_sessao()") + " 12/03/2024 10:20:30 " + std::to_string(bytes.size()));
}

} // namespace bancada

} // namespace
