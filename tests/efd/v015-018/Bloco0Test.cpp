// Block 0 of the 3.1.6 file: a month of the two establishments of one company group whole, byte
// for byte, and the rules behind its participants, items and fixed assets.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/MesApurado.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDoBloco0.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testsupport::Fixture;

using efdtest::kIeMsInvalida;
using efdtest::kIeMsValida;
using efdtest::kIePeOutra;
using efdtest::kIePeValida;

class Bloco0Test : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        CaminhoDllInscricao = DLLINSC_DIR;
        // Every test starts from an empty installation and fresh numbering: the codes the file
        // carries (participants, note and observation numbers) are the same whatever ran before.
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal, norda.parametro_log, norda_fis.bem,"
             " norda_fis.categoria_bem, norda_ger.objeto_custo, norda_fis.conta_contabil,"
             " norda_fis.substituto_tributario, norda_mat.categoria_nota_entrada, norda_fis.tabela_obrigacao_icms CASCADE");
        for (const char* s : {"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota", "norda_fis.sq_observacao_livro",
                              "norda_fis.sq_apuracao_icms"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 1,"
             " inicio_vigencia_codigo_cest = '2024-01-01'");
        pasta = fs::temp_directory_path() / ("efd316_bloco0_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override {
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 0, inicio_vigencia_codigo_cest = NULL");
        CaminhoDllInscricao.clear();
        fs::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    efdtest::MesDoBloco0 marco() { return efdtest::MesDoBloco0(database, fx, "2024-03"); }
    // The head office in Campo Grande, its branch (one company group) and the accounting office.
    void grupo() { marco().grupo(); }

    int apuracao(int empresa = 1, const std::string& inicio = "2024-03-01", const std::string& fim = "2024-03-31") {
        return std::stoi(value(efdtest::SqlApuracaoDoMes(empresa, inicio, fim)));
    }

    efd::ParametrosExecucao parametros(int id, int empresa = 1) {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = empresa;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime("2024-03-01");
        p.dataFinal = *text::strToDateTime("2024-03-31");
        p.caminho = (pasta / ("EFD-" + std::to_string(empresa) + ".txt")).string();
        p.opcoes[efd316::kCodigoFinalidade] = 0;
        p.opcoes[efd316::kEnviarInventario] = std::string("N");
        return p;
    }

    std::string gera(int id, int empresa = 1) {
        return efdtest::GeraNasDuasLeituras(efd316::Leiaute316(), database, parametros(id, empresa));
    }

    static std::vector<std::string> linhas(const std::string& arquivo, const std::string& registro) {
        std::vector<std::string> out;
        std::istringstream in(arquivo);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("|" + registro + "|", 0) == 0) out.push_back(l.substr(0, l.size() - 1));
        return out;
    }

    // The participant of a note as its header names it.
    void inscricaoDaNota(long nota, const std::string& ie, const std::string& origem = {}) {
        exec("UPDATE norda_nfe.nota_fiscal SET rg_inscricao = '" + ie + "'" +
             (origem.empty() ? "" : ", origem = '" + origem + "'") + " WHERE id_nota_fiscal = " + std::to_string(nota));
    }

    std::string ie(long entidade) {
        return value("SELECT rg_inscricao FROM norda_ven.entidade WHERE codigo_entidade = " + std::to_string(entidade));
    }

    // The fixture month of the golden file (tests/efd/support/MesDoBloco0.h); returns the assessment.
    int mesCompleto() {
        grupo();
        marco().documentos();
        return apuracao();
    }

    ui::ScriptedDialogs dialogs;
    Fixture fx;
    fs::path pasta;
};

TEST_F(Bloco0Test, TheMonthOfTwoEstablishmentsWhole) {
    const int id = mesCompleto();
    // Assessed and closed by the run; SP's ST owed needs its obligation for the closing.
    efd010test::ApuraEFecha(database, id, "2024-03");
    const std::string arquivo = gera(id);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, "efd/v015-018/golden/EFD-316-bloco0.txt"));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    // The participant whose registration and its entity's both fail is listed once.
    EXPECT_EQ(column("SELECT numero::text FROM norda.clausula_in WHERE chave = 7"), std::vector<std::string>{"1003"});
    // The product without NCM is marked with its material and listed by it.
    EXPECT_EQ(column("SELECT caracter || numero::text FROM norda.clausula_in WHERE chave = 8"),
              std::vector<std::string>{"I1"});
}

TEST_F(Bloco0Test, AnItemRenamedTwiceGetsOneFormerDescriptionAndTheMarkedNcm) {
    const int id = mesCompleto();
    const std::string arquivo = gera(id);
    const auto l0205 = linhas(arquivo, "0205");
    ASSERT_EQ(l0205.size(), 1u);
    EXPECT_EQ(l0205[0], "|0205|FRALDINHA BOVINA|05032024|20032024||");
    bool marcado = false;
    for (const auto& l : linhas(arquivo, "0200"))
        if (l.find("|MIUDOS BOVINOS TEMPERADOS|") != std::string::npos) {
            EXPECT_NE(l.find("|04|I1||"), std::string::npos) << l;
            marcado = true;
        }
    EXPECT_TRUE(marcado);
}

TEST_F(Bloco0Test, AMonthWithoutCiapHasNoAssetsAccountsNorCostCentres) {
    const int id = mesCompleto();
    exec("DELETE FROM norda_fis.conta_corrente_ciap");
    const std::string arquivo = gera(id);
    for (const char* r : {"0300", "0305", "0500", "0600"})
        EXPECT_TRUE(linhas(arquivo, r).empty()) << r;
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 2 AND caracter IN ('0300', '0305')"), "0");
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// The cost centres follow every asset's use, not the last asset's alone.
TEST_F(Bloco0Test, CostCentresStayWhenTheLastAssetHasNone) {
    const int id = mesCompleto();
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
         " data_aquisicao) VALUES (502, 2, 'IMOB-000999', 'SERRA DE FITA', 1, '2024-01-10')");
    exec("INSERT INTO norda_fis.conta_corrente_ciap (id_conta_corrente_ciap, id_bem, data_referencia,"
         " tipo_movimento, numero_parcela, valor) VALUES (2, 502, '2024-03-31', 'SI', 3, 80.00)");
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "0300").size(), 2u);
    EXPECT_EQ(linhas(arquivo, "0305").size(), 1u);
    EXPECT_EQ(linhas(arquivo, "0600"), std::vector<std::string>{"|0600|01062021|2.01.004|CAMARAS FRIAS - DESOSSA|"});
}

// A component names the asset it was added to; that asset is written as well.
TEST_F(Bloco0Test, AComponentNamesItsPrincipalAsset) {
    const int id = mesCompleto();
    exec("INSERT INTO norda_fis.bem (id_bem, codigo_empresa, codigo_bem, descricao, id_categoria_bem,"
         " data_aquisicao) VALUES (503, 1, 'IMOB-000730', 'SALA DE DESOSSA', 1, '2020-01-10')");
    exec("INSERT INTO norda_fis.bem_agregado (id_bem, id_bem_principal) VALUES (501, 503)");
    const std::string arquivo = gera(id);
    EXPECT_EQ(linhas(arquivo, "0300"),
              (std::vector<std::string>{
                  "|0300|IMOB-000730|1|SALA DE DESOSSA||1.2.03.001|48|",
                  "|0300|IMOB-000731|2|CAMARA FRIGORIFICA 40M3 DA DESOSSA|IMOB-000730|1.2.03.001|48|"}));
}

// Items the file had to mark for lack of NCM are what "Inconsistências NCM" lists: a material by its
// code, a product without material by its lines' description.
TEST_F(Bloco0Test, ItemsMarkedForLackOfNcmAreListed) {
    const int id = mesCompleto();
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, gera_registro_0200)"
         " VALUES (7, 'SERVICOS INDUSTRIAIS', 1)");
    exec("INSERT INTO norda_ven.produto (codigo_produto, descricao) VALUES ('SV01', 'DESOSSA TERCEIRIZADA')");
    const long nota = fx.notaEntrada({.emissao = "2024-03-15"}).id();
    exec("UPDATE norda_nfe.nota_fiscal SET sequencial_categoria_entrada = 7 WHERE id_nota_fiscal = " +
         std::to_string(nota));
    exec("INSERT INTO norda_mat.item_entrada (id_nota_fiscal, numero_item, codigo_produto, descricao, unidade_medida,"
         " cfop, quantidade, valor_unitario, total_item, valor_contabil)"
         " VALUES (" +
         std::to_string(nota) + ", 1, 'SV01', 'DESOSSA TERCEIRIZADA', 'KG', 1101, 100, 2.5, 250, 250)");
    auto* f = ui::CreateForm<TF_ExportacaoEFD316>(nullptr, 1, id, 0, *text::strToDateTime("2024-03-01"),
                                                  *text::strToDateTime("2024-03-31"), (pasta / "EFD-03.txt").string(),
                                                  db::Variant());
    dialogs.expectInformation("O arquivo foi gerado com algumas Inconsistências! Deseja visualizá-las ?")
        .answer(ui::mrNo);
    dialogs.expectInformation("Processamento Concluído!");
    f->B_ImprimeClick(nullptr);
    EXPECT_NE(testsupport::readFile((pasta / "EFD-03.txt").string())
                  .find("|0200|SV01|DESOSSA TERCEIRIZADA|||KG|04|IDESOSSA||"),
              std::string::npos);
    f->Q_Inscricao.ParamByName("codigo_empresa").AsInteger(1);
    f->Q_Inscricao.ParamByName("data_inicial").AsDateTime(*text::strToDateTime("2024-03-01"));
    f->Q_Inscricao.ParamByName("data_final").AsDateTime(*text::strToDateTime("2024-03-31"));
    f->Q_Inscricao.Open();
    std::vector<std::string> ncm;
    for (; !f->Q_Inscricao.Eof(); f->Q_Inscricao.Next())
        if (f->Q_Inscricao.FieldByName("RELATORIO").AsString() == "Inconsistências NCM")
            ncm.push_back(f->Q_Inscricao.FieldByName("CODIGO").AsString() + " " +
                          f->Q_Inscricao.FieldByName("NOME").AsString());
    f->Q_Inscricao.Close();
    EXPECT_EQ(ncm, (std::vector<std::string>{"1 MIUDOS BOVINOS TEMPERADOS", " DESOSSA TERCEIRIZADA"}));
    f->Free();
}

// ---------------------------------------------------------------------------------------------
// The registration chosen for a participant row

TEST_F(Bloco0Test, TheRegistrationChoice) {
    grupo();
    const long valida = fx.entidade({.inscricao = kIeMsValida});
    const long invalida = fx.entidade({.inscricao = kIeMsInvalida});
    const long pe = fx.entidade({.uf = "PE", .inscricao = kIePeValida});
    const long peIgual = fx.entidade({.uf = "PE", .inscricao = kIePeOutra});
    struct Caso {
        const char* nome;
        const char* validar; // the setting, SQL
        std::string tipo, origem, inscricao, uf;
        long entidade;
        std::string escolhida;
        bool listada;
    } casos[] = {
        {"a person keeps what it has", "1", "F", "", kIeMsInvalida, "MS", invalida, kIeMsInvalida, false},
        {"an FE origin is not checked", "1", "J", "FE", kIeMsInvalida, "MS", invalida, kIeMsInvalida, false},
        {"invalid, the entity's valid", "1", "J", "", kIeMsInvalida, "MS", valida, kIeMsValida, false},
        {"invalid twice: the entity's, listed", "1", "J", "", kIeMsInvalida, "MS", invalida, kIeMsInvalida, true},
        {"PE, the entity's differs", "1", "J", "", kIePeOutra, "PE", pe, kIePeValida, false},
        {"PE, the entity's the same", "1", "J", "", kIePeOutra, "PE", peIgual, kIePeOutra, false},
        {"valid elsewhere", "1", "J", "", kIeMsValida, "MS", invalida, kIeMsValida, false},
        {"checks off", "0", "J", "", kIeMsInvalida, "MS", invalida, kIeMsInvalida, false},
        {"checks not set", "NULL", "J", "", kIeMsInvalida, "MS", invalida, kIeMsInvalida, false},
    };
    const int id = apuracao();
    efd::Execucao e(efd316::Leiaute316(), database, parametros(id));
    for (const auto& c : casos) {
        exec(std::string("UPDATE norda.config_norda SET validar_inscricao_estadual = ") + c.validar);
        exec("DELETE FROM norda.clausula_in WHERE chave = 7");
        EXPECT_EQ(efd316::EscolheInscricao(e, c.tipo, c.origem, c.inscricao, c.uf, db::Variant(c.entidade)),
                  c.escolhida)
            << c.nome;
        EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in WHERE chave = 7"), c.listada ? "1" : "0") << c.nome;
    }
}

// Each participant row whose registration and its entity's both fail is listed once, and its 0150
// line carries the entity's registration. Their notes are of the company's own state, so no 0015
// line, whatever substitute row the company holds for that state.
TEST_F(Bloco0Test, InvalidParticipantsAreListedOnceAndKeepTheirEntitysRegistration) {
    grupo();
    const long a = fx.entidade({.nome = "CLIENTE A LTDA", .inscricao = kIeMsInvalida});
    const long b = fx.entidade({.nome = "CLIENTE B LTDA", .inscricao = kIeMsInvalida});
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
         " VALUES (1, 'MS', '999')");
    for (long entidade : {a, a, b}) {
        const long nota = fx.notaEntrada({.entidade = entidade, .emissao = "2024-03-14"})
                              .item({.baseSt = "300.00", .aliquotaSt = "17"})
                              .id();
        inscricaoDaNota(nota, "283746159");
    }
    const std::string arquivo = gera(apuracao());
    EXPECT_EQ(column("SELECT numero::text FROM norda.clausula_in WHERE chave = 7 ORDER BY numero"),
              (std::vector<std::string>{std::to_string(a), std::to_string(b)}));
    const auto l0150 = linhas(arquivo, "0150");
    ASSERT_EQ(l0150.size(), 2u);
    for (const auto& l : l0150)
        EXPECT_NE(l.find("|" + std::string(kIeMsInvalida) + "|"), std::string::npos) << l;
    EXPECT_TRUE(linhas(arquivo, "0015").empty());
}

// A participant's document is the one its earliest note of the month recorded; a note that recorded
// none (a bill, a document typed by hand) gives its entity's, so that no participant of Brazil is
// declared without a CNPJ or a CPF. A later note's document does not count.
TEST_F(Bloco0Test, AParticipantWhoseNoteRecordedNoDocumentHasItsEntitysOwn) {
    grupo();
    struct Caso {
        const char* nome;
        char tipo;
        bool saida;
        const char* documentoDaNota; // nullptr: none
        std::string cnpj, cpf;       // expected; "=" the entity's own
    } casos[] = {
        {"a customer's sale without a document", 'J', true, nullptr, "=", ""},
        {"a supplier's purchase without a document", 'J', false, nullptr, "=", ""},
        {"a person's purchase with a blank document", 'F', false, "", "", "="},
        {"a person's sale without a document", 'F', true, nullptr, "", "="},
        {"the note's own document stands", 'J', false, "11.222.333/0001-81", "11222333000181", ""},
    };
    std::vector<long> entidades;
    for (const auto& c : casos) {
        const long entidade = fx.entidade({.tipo = c.tipo});
        entidades.push_back(entidade);
        const long nota = (c.saida ? fx.notaSaida({.entidade = entidade, .emissao = "2024-03-05"})
                                   : fx.notaEntrada({.entidade = entidade, .emissao = "2024-03-05"}))
                              .item()
                              .id();
        exec("UPDATE norda_nfe.nota_fiscal SET cpf_cnpj = " +
             (c.documentoDaNota ? "'" + std::string(c.documentoDaNota) + "'" : std::string("NULL")) +
             " WHERE id_nota_fiscal = " + std::to_string(nota));
        // a later note of the participant with another document is not the one read
        const long depois = fx.notaEntrada({.entidade = entidade, .emissao = "2024-03-20"}).item().id();
        exec("UPDATE norda_nfe.nota_fiscal SET cpf_cnpj = '" +
             std::string(c.tipo == 'J' ? "60.000.097/0001-64" : "529.982.247-25") +
             "' WHERE id_nota_fiscal = " + std::to_string(depois));
    }
    const std::string arquivo = gera(apuracao());
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const auto& c = casos[i];
        const std::string proprio =
            value("SELECT norda.so_numero(cpf_cnpj) FROM norda_ven.entidade WHERE codigo_entidade = " +
                  std::to_string(entidades[i]));
        std::vector<std::string> campos;
        for (const auto& l : linhas(arquivo, "0150")) {
            std::vector<std::string> f;
            std::istringstream in(l.substr(1));
            for (std::string x; std::getline(in, x, '|');)
                f.push_back(x);
            if (f.size() > 5 && f[1] == std::to_string(entidades[i])) campos = {f[4], f[5]};
        }
        ASSERT_EQ(campos.size(), 2u) << c.nome;
        EXPECT_EQ(campos[0], c.cnpj == "=" ? proprio : c.cnpj) << c.nome;
        EXPECT_EQ(campos[1], c.cpf == "=" ? proprio : c.cpf) << c.nome;
    }
}

// 0015 names the states where the company group holds a substitute registration and sold or bought
// with ST, never the company's own state; another company's rows are its own. E300 follows: the
// company's state (no DIFAL rows) and the state of 0015, not the other company's.
TEST_F(Bloco0Test, SubstituteRegistrationsAreTheGroupsOwnAndNeverOfItsState) {
    grupo();
    fx.empresa({.codigo = 3, .uf = "SP", .razaoSocial = "DISTRIBUIDORA PIRATININGA LTDA"});
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual) VALUES"
         " (1, 'MS', '283746157'), (2, 'SP', demo.inscricao_estadual('SP', 13579246)),"
         " (3, 'PR', '9023456781'), (3, 'MS', '283740001')");
    fx.notaSaida({.empresa = 1, .emissao = "2024-03-11"}).item({.baseSt = "200.00", .aliquotaSt = "17"});
    fx.notaSaida({.empresa = 2, .uf = "SP", .emissao = "2024-03-12"}).item({.baseSt = "400.00", .aliquotaSt = "18"});
    fx.notaSaida({.empresa = 1, .uf = "PR", .emissao = "2024-03-13"}).item({.baseSt = "300.00", .aliquotaSt = "19"});
    const std::string arquivo = gera(apuracao());
    EXPECT_EQ(linhas(arquivo, "0015"),
              std::vector<std::string>{"|0015|SP|" + value("SELECT demo.inscricao_estadual('SP', 13579246)") + "|"});
    std::vector<std::string> e300;
    for (const auto& l : linhas(arquivo, "E300")) e300.push_back(l.substr(0, 10));
    EXPECT_EQ(e300, (std::vector<std::string>{"|E300|MS|0", "|E300|SP|0"}));
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
}

// Without the registration library the run fails whole: no file, and nothing it wrote into the work
// tables or the scratch keys stays behind.
TEST_F(Bloco0Test, ARunWhoseRegistrationCheckCannotLoadLeavesNothing) {
    const int id = mesCompleto();
    CaminhoDllInscricao = "/nonexistent-folder/";
    const auto p = parametros(id);
    efd::Execucao e(efd316::Leiaute316(), database, p);
    EXPECT_THROW(e.Executa(), std::runtime_error);
    EXPECT_FALSE(fs::exists(p.caminho));
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.temp_inscricao_estadual_0015"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM norda_nfe.temp_inscricao_estadual_0150"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM norda.clausula_in"), "0");
    EXPECT_FALSE(database.InTransaction());
}

// The units of 0190 come from the stored inventory only when H010 does: the clerk edits the
// inventory and chose an option other than the system's values.
TEST_F(Bloco0Test, TheInventoryUnitsFollowTheInventoryLinesChoice) {
    struct Caso {
        bool gera, edita;
        int inclusao;
        std::string enviar, ultimo;
    } casos[] = {
        {false, false, 1, "N", "<null>"}, {true, false, 0, "S", "N"}, {true, false, 1, "S", "N"},
        {true, true, 0, "S", "N"},        {true, true, 1, "S", "S"},  {true, true, 2, "S", "S"},
    };
    for (const auto& c : casos) {
        efd::ParametrosExecucao p;
        efd316::IncluiOpcoesInventario(p, {.geraBlocoH = c.gera, .editaItens = c.edita, .inclusao = c.inclusao});
        efd::Execucao e(efd316::Leiaute316(), database, p);
        const auto ultimo = e.Opcao(efd316::kUltimoProcessamento);
        EXPECT_EQ(e.Opcao(efd316::kEnviarInventario).toString(), c.enviar);
        EXPECT_EQ(ultimo.isNull() ? "<null>" : ultimo.toString(), c.ultimo) << c.gera << c.edita << c.inclusao;
    }
}

// ---------------------------------------------------------------------------------------------
// Two clerks at once

// The first run stops after filling its work tables; a second clerk, on a session of their own,
// makes the whole file of the other company group; then the first run goes on. Each file holds
// its own participants only, as when run alone.
TEST_F(Bloco0Test, TwoSessionsRunningBlock0AtOnce) {
    grupo();
    fx.empresa({.codigo = 3, .uf = "SP", .razaoSocial = "DISTRIBUIDORA PIRATININGA LTDA"});
    exec("INSERT INTO norda_fis.substituto_tributario (codigo_empresa, uf, inscricao_estadual)"
         " VALUES (1, 'SP', demo.inscricao_estadual('SP', 13579246)),"
         " (3, 'GO', demo.inscricao_estadual('GO', 11094402))");
    const long daUm = fx.entidade({.uf = "SP", .nome = "CLIENTE DA EMPRESA UM LTDA"});
    const long daTres = fx.entidade({.uf = "GO", .nome = "CLIENTE DA EMPRESA TRES LTDA"});
    fx.notaSaida({.empresa = 1, .entidade = daUm, .emissao = "2024-03-12"})
        .item({.baseSt = "400.00", .aliquotaSt = "18"});
    fx.notaSaida({.empresa = 3, .entidade = daTres, .emissao = "2024-03-13"})
        .item({.baseSt = "300.00", .aliquotaSt = "17"});
    const int idUm = apuracao(1), idTres = apuracao(3);

    auto sozinho = [&](int id, int empresa) {
        const std::string a = gera(id, empresa);
        return std::make_pair(linhas(a, "0015"), linhas(a, "0150"));
    };
    const auto umSozinho = sozinho(idUm, 1);
    const auto tresSozinho = sozinho(idTres, 3);
    ASSERT_EQ(umSozinho.first.size(), 1u);
    ASSERT_EQ(tresSozinho.first.size(), 1u);

    db::Database outra("Outra_Base");
    outra.Params = {"SERVER NAME=" + testsupport::conninfo()};
    outra.Open();
    auto linhasDaTabela = [](db::Database& banco) {
        db::Query q(banco);
        q.SQL.Add("SELECT id_entidade_dest FROM norda_nfe.temp_inscricao_estadual_0150 ORDER BY 1");
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next())
            out.push_back(q.Fields(0).AsString());
        return out;
    };
    efd::Layout comPausa = efd::Layout::derive(efd316::Leiaute316());
    std::function<void(efd::Execucao&)> preenche;
    for (const auto& passo : comPausa.bloco("0").passos)
        if (passo.nome == "inscricoes0150") preenche = passo.acao;
    ASSERT_TRUE(preenche);
    std::pair<std::vector<std::string>, std::vector<std::string>> tresAoMesmoTempo;
    std::vector<std::string> tabelaDaOutra;
    comPausa.passo(efd::Passo::trabalho("inscricoes0150", [&](efd::Execucao& e) {
        preenche(e);
        const auto p = parametros(idTres, 3);
        efd::Execucao segunda(efd316::Leiaute316(), outra, p);
        segunda.Executa();
        const std::string a = testsupport::readFile(p.caminho);
        tresAoMesmoTempo = {linhas(a, "0015"), linhas(a, "0150")};
        tabelaDaOutra = linhasDaTabela(outra);
    }));
    const auto p = parametros(idUm, 1);
    efd::Execucao primeira(comPausa, database, p);
    primeira.Executa();
    const std::string a = testsupport::readFile(p.caminho);
    EXPECT_EQ(std::make_pair(linhas(a, "0015"), linhas(a, "0150")), umSozinho);
    EXPECT_EQ(tresAoMesmoTempo, tresSozinho);
    EXPECT_EQ(tabelaDaOutra, std::vector<std::string>{std::to_string(daTres)});
    EXPECT_EQ(linhasDaTabela(database), std::vector<std::string>{std::to_string(daUm)});
}

} // namespace
