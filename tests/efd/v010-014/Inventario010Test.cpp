// The inventory panel of the windows of 2016 to 2020 (COD_VER 010 to 014) and its inclusion: each
// window's lock, valuation captions and grid columns; the loads with their confirmations, audit row
// and the rows each layout stores; a load that fails, the clerk's rights, the price table; and block
// H written from the stored rows, whole per code against its golden copy, with its cases.
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "frame/C_DetailGrid5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/efd/v010-014/LeiautesDoAno.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using efd316::EditorInventario;
using Textos = std::vector<std::string>;

using efdtest::kSobrepor;

// The golden copy of each code's file from the stored rows.
std::string golden(const std::string& codVer) {
    const std::map<std::string, std::string> nomes = {
        {"010", "218"}, {"011", "219"}, {"012", "221"}, {"013", "301"}, {"014", "303"}};
    return "efd/v010-014/golden/EFD-" + nomes.at(codVer) + "-inventario.txt";
}

class Inventario010Test : public frametest::FrameDbTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        dialogs.OnFailure = [](const std::string& f) { ADD_FAILURE() << f; };
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal, norda_fis.inventario_efd, norda_mat.familia,"
             " norda_mat.almoxarifado, norda.log_norda, norda_ven.tabela_preco, norda_fis.conta_contabil CASCADE");
        for (const char* s : {"norda_fis.sq_apuracao_icms", "norda_fis.sq_inventario_efd"})
            exec(std::string("SELECT setval('") + s + "', 1, false)");
        exec("SELECT set_config('norda.usuario', 'CLARA', false)");
        exec("DELETE FROM norda.usuario_permissao");
        exec("INSERT INTO norda.usuario_permissao VALUES ('CLARA', 0, 0, 0)");
        mes = efd010test::de(GetParam()).mes;
        ano = mes.substr(0, 4);
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        itens = efdtest::MontaInventario(
            fx, [this](const std::string& sql) { exec(sql); }, ano);
        // The files of these years cover the registration group, the branch's warehouse among it: the
        // plant keeps beef and frozen beef in a cold-storage company's store too, and salt in a second
        // cold room.
        congelada = fx.produto({.descricao = "CARNE BOVINA CONGELADA"});
        exec("UPDATE norda_mat.material SET tipo_material = 'P', codigo_familia = 1 WHERE codigo_material ="
             " (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" +
             congelada + "')");
        exec("INSERT INTO norda_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, terceiros,"
             " id_entidade) VALUES (30, 'FRIGOARMAZEM', 1, 1, " +
             std::to_string(itens.armazem) + "), (40, 'CAMARA 2', 1, 0, NULL)");
        exec("INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material)"
             " SELECT a, m FROM (VALUES (30), (40)) x(a), (SELECT codigo_material AS m FROM norda_mat.material) y");
        exec("INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material) SELECT 10, codigo_material"
             " FROM norda_ven.produto WHERE codigo_produto = '" +
             congelada + "'");
        exec("INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)"
             " SELECT 30, codigo_material, timestamp '" +
             ano + "-03-05', 800.25 FROM norda_ven.produto WHERE codigo_produto = '" + itens.carne +
             "' UNION ALL SELECT 30, codigo_material, '" + ano +
             "-03-06', 500 FROM norda_ven.produto WHERE codigo_produto = '" + congelada + "' UNION ALL SELECT 40, " +
             std::to_string(itens.sal) + ", '" + ano + "-03-12', 60");
        exec("INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo) VALUES ('" + congelada + "', '" + ano +
             "-01-01', 20.5)");
        // The accountant and her office, whose e-mail 0100 gives.
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, email)"
             " VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', '11.222.333/0001-81',"
             " 'contato@horizontecontabil.com.br') ON CONFLICT DO NOTHING");
        id = std::stoi(value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo,"
                             " data_inicial, data_final, ano, mes, atividade_preponderante, gera_bloco_k, nome_contador,"
                             " cpf_contador, crc_contador, id_entidade_escritorio)"
                             " VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '" +
                             mes + "-01', '" + mes + "-31', " + ano +
                             ", 3, 0, 0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900)"
                             " RETURNING id_apuracao_icms"));
        pasta = fs::temp_directory_path() / ("efd010_inventario_" + std::to_string(::getpid()));
        fs::create_directories(pasta);
    }
    void TearDown() override {
        if (f) f->Free();
        fs::remove_all(pasta);
        exec("DELETE FROM norda.usuario_permissao");
        exec("UPDATE norda.config_norda SET ativa_log_auditoria = 1, conta_padrao_inventario = '246'");
        exec("SELECT set_config('norda.falhar', '', false)");
        FrameDbTest::TearDown();
    }

    text::DateTime dia(const std::string& d) const { return *text::strToDateTime(mes + "-" + d); }

    // The code's window of March, block H switched on, the block-K start date as given.
    EditorInventario& abre(std::optional<text::DateTime> vigencia = std::nullopt) {
        if (f) f->Free();
        f = efd010test::de(GetParam()).janela(id, dia("01"), dia("31"), (pasta / "EFD-03.txt").string());
        f->Inventario->VigenciaBlocoK = [vigencia] { return vigencia; };
        f->Show();
        f->CheckBox2->SetChecked(true);
        return *f->Inventario;
    }

    void carrega(EditorInventario& e, int opcao) { efdtest::Carrega(e, dialogs, opcao); }

    // Each stored row: code, quantity, ownership, participant and warehouse ("-" for none), sorted.
    Textos guardado() {
        Textos t = column("SELECT cod_item || ' ' || qtd || ' ' || coalesce(CAST(ind_prop AS varchar), '-') || ' ' ||"
                          " coalesce(cod_part, '-') || ' ' || coalesce(codigo_almoxarifado, '-')"
                          "  FROM norda_fis.inventario_efd");
        std::sort(t.begin(), t.end());
        return t;
    }

    bool semPropriedade() const { return std::string(GetParam()) <= "012"; }

    // The file of the window's options as its run writes it, both ways.
    std::string gera(EditorInventario& e) {
        e.PreparaGeracao();
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = dia("01");
        p.dataFinal = dia("31");
        p.caminho = (pasta / "EFD.txt").string();
        p.opcoes[efd316::kCodigoFinalidade] = 0;
        efd316::IncluiOpcoesInventario(p, e.Opcoes());
        return efdtest::GeraNasDuasLeituras(efd010test::de(GetParam()).leiaute(), database, p);
    }

    static Textos linhas(const std::string& arquivo, const std::string& registro) {
        Textos out;
        std::istringstream in(arquivo);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("|" + registro + "|", 0) == 0) out.push_back(l.substr(0, l.size() - 1));
        return out;
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    efdtest::Inventario itens;
    std::string congelada, mes, ano;
    int id = 0;
    TF_ExportacaoEFD* f = nullptr;
    fs::path pasta;
};

// 2.0.18 locks the editor when the assessment generates block K, whatever the dates; the later
// windows from the company's block-K start date on, the day itself included.
TEST_P(Inventario010Test, TheLock) {
    const bool peloBlocoK = std::string(GetParam()) == "010";
    struct Caso {
        const char* nome;
        int geraBlocoK;
        std::optional<text::DateTime> vigencia;
        bool travado;
    };
    const std::vector<Caso> casos =
        peloBlocoK
            ? std::vector<Caso>{{"block K off, started long before", 0, dia("01") - std::chrono::days(400), false},
                                {"block K on, no start date", 1, std::nullopt, true}}
            : std::vector<Caso>{{"no start date, block K on", 1, std::nullopt, false},
                                {"starts after the base date", 0, dia("31") + std::chrono::days(1), false},
                                {"starts on the base date itself", 0, dia("31"), true},
                                {"started before", 0, dia("01") - std::chrono::days(400), true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = " + std::to_string(c.geraBlocoK));
        abre(c.vigencia);
        efdtest::VerificaTravaBlocoK(*f, c.travado);
    }

    // The base date: 2.0.18 puts it at the period's end whenever block H is checked and leaving it
    // tests nothing; the later windows keep the clerk's date and test the lock again on leaving it.
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
    EditorInventario& e = abre(dia("20"));
    efdtest::VerificaTravaBlocoK(*f, true);
    e.cxdDataBase->SetDate(dia("15"));
    e.cxdDataBase->DoExit();
    efdtest::VerificaTravaBlocoK(*f, !peloBlocoK ? false : true);
    e.CheckBox2Click(nullptr);
    EXPECT_EQ(text::dateToStr(*e.cxdDataBase->Date()), peloBlocoK ? "31/03/" + ano : "15/03/" + ano);
}

// The valuation's items padded with blanks as the windows show them; the kind of stock and the
// third party only in 3.0.3's grid, whose columns alone share its width.
TEST_P(Inventario010Test, TheCaptionsAndTheGridsColumns) {
    EditorInventario& e = abre();
    EXPECT_EQ(e.cxRadioGroup2ValorUnitario->Items(),
              (Textos{"Custo do Produto            ", "Custo Médio Ponderado     ", "Tabela Preço Estoque",
                      "Última Entrada        "}));
    const bool de2020 = std::string(GetParam()) == "014";
    Textos colunas;
    for (int i = 0; i < e.cxGrid1DBTableView1->ColumnCount(); ++i)
        colunas.push_back(e.cxGrid1DBTableView1->Columns(i)->Caption());
    const Textos de2020Colunas{"Código", "Descrição Item", "Tipo Estoque", "Entidade Terceiro",
                               "Unid",   "Qtde",           "Valor",        "Total Item"};
    const Textos antes{"Código", "Descrição Item", "Unid", "Qtde", "Valor", "Total Item"};
    EXPECT_EQ(colunas, de2020 ? de2020Colunas : antes);
    EXPECT_EQ(e.cxGrid1DBTableView1->ColumnAutoWidth(), de2020);
    carrega(e, 0);
    EXPECT_EQ(e.Q_InventarioEFD.FindField("TIPO_ESTOQUE") != nullptr, de2020);
}

// Each option asks first and is audited under the window's company; the rows stored are the
// layout's: 3.0.3 one per item and store of another party, 3.0.1 one per item and warehouse with
// the ownership as numbers (0 for none), the older ones one per item without ownership.
TEST_P(Inventario010Test, EachLoadAsksIsAuditedAndStoresTheLayoutsRows) {
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 0");
    exec("SELECT pkg_norda.set_empresa(2)");
    EditorInventario& e = abre();
    e.cxRadioGroup3->SetItemIndex(0);
    dialogs.expectConfirmation(kSobrepor).answer(ui::mrNo);
    EXPECT_THROW(e.SpeedButton1Click(nullptr), ui::SilentAbort);
    EXPECT_TRUE(guardado().empty());
    EXPECT_EQ(value("SELECT count(*) FROM norda.log_norda"), "0");

    carrega(e, 0);
    const std::string c = itens.carne, s = "M" + std::to_string(itens.sal), a = std::to_string(itens.armazem);
    const std::string codVer = GetParam();
    Textos esperado;
    // The branch's beef in the same party's store (warehouse 20) beside the plant's (30).
    if (codVer == "014")
        esperado = {c + " 1250.500 0 - -", c + " 800.250 1 " + a + " 20", c + " 800.250 1 " + a + " 30",
                    congelada + " 500.000 1 " + a + " 30", s + " 400.000 0 - -"};
    else if (codVer == "013")
        esperado = {c + " 1250.500 0 0 10", c + " 800.250 1 " + a + " 20", c + " 800.250 1 " + a + " 30",
                    congelada + " 500.000 1 " + a + " 30", s + " 340.000 0 0 10", s + " 60.000 0 0 40"};
    else
        esperado = {c + " 2851.000 - - -", congelada + " 500.000 - - -", s + " 400.000 - - -"};
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(guardado(), esperado);
    // The beef's rows, one or three, add up to its H010 value: 2851 kg at 31,46, cut once.
    EXPECT_EQ(value("SELECT sum(vl_item) FROM norda_fis.inventario_efd WHERE cod_item = '" + c + "'"), "89692,46");
    carrega(e, 1);
    EXPECT_EQ(guardado(), esperado) << "the stored rows of the base date stay";
    carrega(e, 2);
    EXPECT_TRUE(guardado().empty());
    const std::string periodo = " Empresa: 1 Período: 01/03/" + ano + " a 31/03/" + ano + " Data Base: 31/03/" + ano;
    EXPECT_EQ(column("SELECT form || '|' || action || '|' || observacao FROM norda.log_norda ORDER BY observacao"),
              (Textos{"F_ExportacaoEFD|Insert|" + periodo + " Opção de Inclusão: Valores do Sistema",
                      "F_ExportacaoEFD|Insert|" + periodo + " Opção de Inclusão: Vazio",
                      "F_ExportacaoEFD|Insert|" + periodo + " Opção de Inclusão: Último Processamento"}));
}

// A load is one transaction: when an insert fails the earlier inventory stays whole.
TEST_P(Inventario010Test, ALoadThatFailsKeepsTheEarlierInventory) {
    abre();
    efdtest::VerificaCargaQueFalha(*f, dialogs, database, itens.sal, [this] { return guardado(); });
}

// The rights: a load needs insert and delete; adding needs insert, changing update, deleting
// delete, by the button or by the menu, which does nothing while its button is off.
TEST_P(Inventario010Test, TheRights) {
    EditorInventario& e = abre();
    carrega(e, 0);
    const auto antes = guardado();
    struct Caso {
        const char* direito;
        const char* mensagem;
        std::vector<void (*)(EditorInventario&)> acoes;
    } casos[] = {
        {"no_insert",
         MsgSemPermissaoIncluir,
         {+[](EditorInventario& x) { x.b_AdicionaProdutoClick(nullptr); },
          +[](EditorInventario& x) { x.Adiciona3->Click(); },
          +[](EditorInventario& x) { x.SpeedButton1Click(nullptr); }}},
        {"no_update", MsgSemPermissaoAlterar, {+[](EditorInventario& x) { x.Q_InventarioEFD.Edit(); }}},
        {"no_delete",
         MsgSemPermissaoExcluir,
         {+[](EditorInventario& x) { x.b_ExcluiProdutoClick(nullptr); },
          +[](EditorInventario& x) { x.Exclui3->Click(); },
          +[](EditorInventario& x) { x.SpeedButton1Click(nullptr); }}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direito);
        exec(std::string("UPDATE norda.usuario_permissao SET ") + c.direito + " = 1");
        for (auto acao : c.acoes) {
            dialogs.expectWarning(c.mensagem);
            EXPECT_THROW(acao(e), ui::SilentAbort);
        }
        exec(std::string("UPDATE norda.usuario_permissao SET ") + c.direito + " = 0");
    }
    EXPECT_EQ(guardado(), antes);
    // After a run's start the buttons are off, and the menu neither adds nor asks to delete.
    e.IniciaGeracao();
    e.Adiciona3->Click();
    e.Exclui3->Click();
    EXPECT_NE(e.Q_InventarioEFD.State(), db::DataSetState::Insert);
    EXPECT_EQ(guardado(), antes);
}

// A price table's number is a whole number: any other text is a table that does not exist.
TEST_P(Inventario010Test, APriceTableThatIsNoWholeNumber) {
    exec("INSERT INTO norda_ven.tabela_preco VALUES (71, 5, 'ESTOQUE ATACADO', 0)");
    EditorInventario& e = abre();
    e.cxRadioGroup2ValorUnitario->SetItemIndex(2);
    for (const char* texto : {"5A", "1e3", "5,0", "-5"}) {
        SCOPED_TRACE(texto);
        e.Ed_TabelaPreco->SetText(texto);
        dialogs.expectError("Tabela de Preço não cadastrada ou está cancelada!");
        EXPECT_THROW(e.Ed_TabelaPrecoExit(nullptr), ui::SilentAbort);
        EXPECT_EQ(e.Ed_TabelaPreco->Text(), "");
    }
    e.Ed_TabelaPreco->SetText("5");
    e.Ed_TabelaPrecoExit(nullptr);
    EXPECT_EQ(e.nSeq_TabelaPreco, 71);
}

// The file from the stored rows, whole: the frozen beef only in the cold-storage company's store is
// its stock held by another (IND_PROP 1, the store's entity) where the layout stores ownership, and
// own stock without a participant where it stores none (2.0.18 to 2.0.21); the account without one
// chosen is the installation's setting, an account of the plan, which 0500 declares.
TEST_P(Inventario010Test, TheFileFromTheStoredRows) {
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, data_criacao, grupo_conta,"
         " codigo_empresa) VALUES (802, '246', 'ESTOQUES', '2010-01-04', '01', 1)");
    EditorInventario& e = abre();
    carrega(e, 0);
    carrega(e, 1);
    const std::string arquivo = gera(e);
    EXPECT_TRUE(efdtest::Bloco9Consistente(arquivo));
    EXPECT_TRUE(efdtest::CamposDoLeiaute(arquivo));
    EXPECT_EQ(efdtest::NaoDeclarados(arquivo), Textos{});
    EXPECT_TRUE(testsupport::MatchesGolden(arquivo, golden(GetParam())));
    const std::string a = std::to_string(itens.armazem);
    const auto h010 = linhas(arquivo, "H010");
    ASSERT_EQ(h010.size(), 3u);
    EXPECT_EQ(h010[2], "|H010|" + congelada + "|KG|500,000|20,500000|10250,00|" +
                           (semPropriedade() ? "0||" : "1|" + a + "|") + "|246|10250,00|");
}

// Block H's cases: off; the account without one chosen (the setting, "246" when it is empty); the
// chosen account as its classification, leading zeros kept; the grid's pending row committed
// before the run.
TEST_P(Inventario010Test, BlockHCases) {
    EditorInventario& e = abre();
    carrega(e, 0);
    carrega(e, 1);
    // The COD_CTA values of the file's H010 lines.
    auto contas = [&] {
        Textos cod;
        for (const auto& l : linhas(gera(e), "H010")) {
            std::vector<std::string> campos;
            std::stringstream ss(l);
            for (std::string c; std::getline(ss, c, '|');)
                campos.push_back(c);
            cod.push_back(campos.at(10));
        }
        std::sort(cod.begin(), cod.end());
        cod.erase(std::unique(cod.begin(), cod.end()), cod.end());
        return cod;
    };
    struct Caso {
        const char* nome;
        const char* configuracao; // nullptr: Null
        const char* conta;        // the classification chosen in the box, nullptr: none
        const char* codCta;
    } casos[] = {
        {"no account, the setting's default", "246", nullptr, "246"},
        {"no account, the setting empty", "  ", nullptr, "246"},
        {"no account, the setting Null", nullptr, nullptr, "246"},
        {"no account, another setting", "1.1.04", nullptr, "1.1.04"},
        {"an account with leading zeros", "246", "0012", "0012"},
    };
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa)"
         " VALUES (801, '0012', 'ESTOQUES', 1)");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(std::string("UPDATE norda.config_norda SET conta_padrao_inventario = ") +
             (c.configuracao ? std::string("'") + c.configuracao + "'" : std::string("NULL")));
        e.DBEdtConta->SetText(c.conta ? c.conta : "");
        e.DBEdtContaExit(nullptr);
        EXPECT_EQ(contas(), Textos{c.codCta});
    }

    // A row typed in the grid and not posted yet is in the file.
    e.b_AdicionaProdutoClick(nullptr);
    ui::TableView& v = *e.cxGrid1DBTableView1;
    const int linha = v.FocusedRowIndex();
    const std::string luva =
        value("SELECT 'M' || codigo_material FROM norda_mat.material WHERE nome = 'LUVA NITRILICA'");
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("COD_ITEM"), luva));
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("QTD"), "4"));
    EXPECT_TRUE(v.EditCell(linha, *v.ColumnByFieldName("VL_UNIT"), "2,5"));
    const auto h010 = linhas(gera(e), "H010");
    EXPECT_NE(std::find(h010.begin(), h010.end(), "|H010|" + luva + "|PC|4,000|2,500000|10,00|0|||0012|10,00|"),
              h010.end());
    EXPECT_NE(e.Q_InventarioEFD.State(), db::DataSetState::Insert);

    // Block H off: H001 without movement and H990 alone.
    f->CheckBox2->SetChecked(false);
    const std::string desligado = gera(e);
    EXPECT_EQ(linhas(desligado, "H001"), Textos{"|H001|1|"});
    EXPECT_EQ(linhas(desligado, "H990"), Textos{"|H990|2|"});
    EXPECT_TRUE(linhas(desligado, "H010").empty());
}

INSTANTIATE_TEST_SUITE_P(CadaCodigo, Inventario010Test, ::testing::Values("010", "011", "012", "013", "014"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string("V") + i.param; });

} // namespace
