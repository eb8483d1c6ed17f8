// The inventory panel of the 2015 window (COD_VER 009) and block H of its file: the block-K lock, the
// bare valuation captions, a load that clears every base date of the period, a failing load, and
// the file from the stored rows with its accounts; the panel of the older windows (2014 on down).
#include "efd/v005-009/Leiautes.h"
#include "efd/v005-009/U_ExportacaoEFD209B.h"
#include "efd/v005-009/U_ExportacaoEFD211.h"
#include "efd/v005-009/U_ExportacaoEFD213.h"
#include "efd/v005-009/U_ExportacaoEFD214.h"
#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "frame/C_DetailGrid5.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/InventarioFixture.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using efd316::EditorInventario;
using Textos = std::vector<std::string>;

class Inventario009Test : public frametest::FrameDbTest {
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
        fx.empresa({.codigo = 1, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA", .cnpj = "47391258000120"});
        fx.empresa({.codigo = 2, .razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA - DESOSSA", .matriz = 1});
        itens = efdtest::MontaInventario(
            fx, [this](const std::string& sql) { exec(sql); }, "2015");
        // Beef also in a cold-storage company's store.
        exec("INSERT INTO norda_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, terceiros,"
             " id_entidade) VALUES (30, 'FRIGOARMAZEM', 1, 1, " +
             std::to_string(itens.armazem) + ")");
        exec("INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material)"
             " SELECT 30, codigo_material FROM norda_ven.produto WHERE codigo_produto = '" + itens.carne + "'");
        exec("INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)"
             " SELECT 30, codigo_material, timestamp '2015-03-05', 800.25 FROM norda_ven.produto"
             " WHERE codigo_produto = '" + itens.carne + "'");
        id = std::stoi(value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo,"
                             " data_inicial, data_final, ano, mes, atividade_preponderante, gera_bloco_k)"
                             " VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '2015-03-01', '2015-03-31',"
                             " 2015, 3, 0, 0) RETURNING id_apuracao_icms"));
        pasta = fs::temp_directory_path() / ("efd009_inventario_" + std::to_string(::getpid()));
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

    static text::DateTime dia(const std::string& d) { return *text::strToDateTime("2015-03-" + d); }

    // The 2015 window of March, block H switched on, the company's block-K start date as given.
    EditorInventario& abre(std::optional<text::DateTime> vigencia = std::nullopt) {
        if (f) f->Free();
        f = ui::CreateForm<TF_ExportacaoEFD214>(nullptr, 1, id, 0, dia("01"), dia("31"),
                                                (pasta / "EFD-03.txt").string(), db::Variant());
        f->Inventario->VigenciaBlocoK = [vigencia] { return vigencia; };
        f->Show();
        f->CheckBox2->SetChecked(true);
        return *f->Inventario;
    }
    void carrega(EditorInventario& e, int opcao) { efdtest::Carrega(e, dialogs, opcao); }

    // Each stored row: base date, code and quantity, sorted.
    Textos guardado() {
        Textos t = column("SELECT to_char(data_base, 'DD') || ' ' || cod_item || ' ' || qtd"
                          "  FROM norda_fis.inventario_efd");
        std::sort(t.begin(), t.end());
        return t;
    }

    // The file of the window's options as its run writes it, both ways; it passes the block-9 check,
    // the 2015 field counts and the reference check.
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
        const std::string a = efdtest::GeraNasDuasLeituras(efd214::Leiaute214(), database, p);
        EXPECT_TRUE(efdtest::Bloco9Consistente(a));
        EXPECT_TRUE(efdtest::CamposDoLeiaute(a));
        EXPECT_EQ(efdtest::NaoDeclarados(a), Textos{});
        return a;
    }
    static Textos linhas(const std::string& arquivo, const std::string& registro) {
        Textos out;
        std::istringstream in(arquivo);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("|" + registro + "|", 0) == 0) out.push_back(l.substr(0, l.size() - 1));
        return out;
    }
    // Field `i` of each line, without repeats.
    static Textos campo(const Textos& ls, std::size_t i) {
        Textos out;
        for (const auto& l : ls) {
            std::vector<std::string> campos;
            std::stringstream ss(l);
            for (std::string c; std::getline(ss, c, '|');) campos.push_back(c);
            out.push_back(campos.at(i));
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    ui::ScriptedDialogs dialogs;
    testsupport::Fixture fx;
    efdtest::Inventario itens;
    int id = 0;
    TF_ExportacaoEFD* f = nullptr;
    fs::path pasta;
};

// The editor locks when the assessment generates block K, whatever the company's block-K start
// date; checking block H puts the base date at the period's end. The valuation's items are bare.
TEST_F(Inventario009Test, TheLockAndTheCaptions) {
    struct Caso {
        const char* nome;
        int geraBlocoK;
        std::optional<text::DateTime> vigencia;
        bool travado;
    };
    const std::vector<Caso> casos = {{"block K off, started long before", 0, dia("01") - std::chrono::days(400), false},
                                     {"block K on, no start date", 1, std::nullopt, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = " + std::to_string(c.geraBlocoK));
        EditorInventario& e = abre(c.vigencia);
        efdtest::VerificaTravaBlocoK(*f, c.travado);
        EXPECT_EQ(text::dateToStr(*e.cxdDataBase->Date()), "31/03/2015");
        EXPECT_EQ(e.cxRadioGroup2ValorUnitario->Items(),
                  (Textos{"Custo do Produto", "Custo Médio Ponderado", "Tabela Preço Estoque", "Última Entrada"}));
    }
}

// A load for one base date removes what the period stored for any other; a load that fails keeps
// the earlier inventory whole.
TEST_F(Inventario009Test, ALoadClearsEveryBaseDateOfThePeriod) {
    EditorInventario& e = abre();
    e.cxdDataBase->SetDate(dia("15"));
    carrega(e, 0);
    ASSERT_FALSE(guardado().empty());
    for (const auto& g : guardado()) EXPECT_EQ(g.substr(0, 3), "15 ");
    e.cxdDataBase->SetDate(dia("31"));
    carrega(e, 0);
    const Textos depois = guardado();
    ASSERT_FALSE(depois.empty());
    for (const auto& g : depois) EXPECT_EQ(g.substr(0, 3), "31 ");
    efdtest::VerificaCargaQueFalha(*f, dialogs, database, itens.sal, [this] { return guardado(); });
}

// The file from the stored rows: H005 with the base date, the exact sum and MOT_INV 01; H010 by
// item, each stored row own stock (IND_PROP 0, no participant); COD_CTA "246" without an account
// whatever the installation's setting, the chosen account's classification with its leading zeros,
// "246" again once the box is emptied; block H off writes H001 without movement.
TEST_F(Inventario009Test, TheFileFromTheStoredRowsAndItsAccounts) {
    exec("UPDATE norda.config_norda SET conta_padrao_inventario = '1.1.04'");
    exec("INSERT INTO norda_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa)"
         " VALUES (801, '0012', 'ESTOQUES', 1)");
    EditorInventario& e = abre();
    carrega(e, 0);
    carrega(e, 1);
    const std::string a = gera(e);
    const Textos h010 = linhas(a, "H010");
    ASSERT_FALSE(h010.empty());
    Textos codigos;
    for (const auto& l : h010) codigos.push_back(l.substr(6, l.find('|', 6) - 6));
    EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end()));
    EXPECT_EQ(campo(h010, 7), Textos{"0"});
    EXPECT_EQ(campo(h010, 8), Textos{""});
    EXPECT_EQ(campo(h010, 10), Textos{"246"});
    const std::string total = value("SELECT replace(to_char(sum(trunc(coalesce(vl_item, qtd * vl_unit), 2)),"
                                    " 'FM9999999999990.00'), '.', ',') FROM norda_fis.inventario_efd");
    EXPECT_EQ(linhas(a, "H005"), Textos{"|H005|31032015|" + total + "|01|"});
    for (const auto& l : h010) EXPECT_EQ(std::count(l.begin(), l.end(), '|'), 12) << l;

    struct Caso {
        const char* nome;
        const char* caixa;
        const char* codCta;
    } casos[] = {{"an account with leading zeros", "0012", "0012"}, {"the box emptied", "", "246"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        e.DBEdtConta->SetText(c.caixa);
        e.DBEdtContaExit(nullptr);
        EXPECT_EQ(campo(linhas(gera(e), "H010"), 10), Textos{c.codCta});
    }

    f->CheckBox2->SetChecked(false);
    const std::string desligado = gera(e);
    EXPECT_EQ(linhas(desligado, "H001"), Textos{"|H001|1|"});
    EXPECT_EQ(linhas(desligado, "H990"), Textos{"|H990|2|"});
    EXPECT_TRUE(linhas(desligado, "H005").empty());
}

// The panel of the older windows: 835 wide with the editor box CheckBox1, no block-K lock, the
// editor box sizing the window and holding the file back until a load, a load keeping the other
// base dates' rows, and the grid's own keys and navigator going through the user's rights.
TEST_F(Inventario009Test, TheOlderWindowsPanel) {
    struct Caso {
        const char* nome;
        std::function<TF_ExportacaoEFD*()> cria;
        bool caixaMostraGuardado; // ticking the editor box shows what is stored for the base date
                                  // (else an empty grid), and the account and status controls show
    };
    const std::vector<Caso> casos = {
        {"2.0.13",
         [this] {
             return ui::CreateForm<TF_ExportacaoEFD213>(nullptr, 1, id, 0, dia("01"), dia("31"),
                                                        (pasta / "EFD-03.txt").string(), db::Variant());
         },
         true},
        {"2.0.11",
         [this] {
             return ui::CreateForm<TF_ExportacaoEFD211>(nullptr, 1, id, 0, dia("01"), dia("31"),
                                                        (pasta / "EFD-03.txt").string());
         },
         false},
        {"2.0.9B",
         [this] {
             return ui::CreateForm<TF_ExportacaoEFD209B>(nullptr, 1, id, dia("01"), dia("31"),
                                                         (pasta / "EFD-03.txt").string());
         },
         false},
        {"2.0.4B",
         [this] {
             return ui::CreateForm<TF_ExportacaoEFD204B>(nullptr, 1, id, dia("01"), dia("31"),
                                                         (pasta / "EFD-03.txt").string());
         },
         false},
    };
    exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_k = 1");
    auto contagem = [this](const char* dd) {
        return std::stoi(value(std::string("SELECT count(*) FROM norda_fis.inventario_efd WHERE to_char(data_base,"
                                           " 'DD') = '") +
                               dd + "'"));
    };
    auto semDireito = [this](const char* aviso, const std::function<void()>& acao) {
        dialogs.expectWarning(aviso);
        try {
            acao();
            ADD_FAILURE() << "no abort";
        } catch (const ui::SilentAbort&) {
        }
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM norda_fis.inventario_efd");
        if (f) f->Free();
        f = c.cria();
        f->Show();
        EditorInventario& e = *f->Inventario;
        EXPECT_EQ(f->Width(), 835);
        EXPECT_EQ(f->Height(), 350);
        auto* caixa = dynamic_cast<ui::CheckBox*>(f->FindComponent("CheckBox1"));
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(f->FindComponent("chkRegistroH010"), nullptr);
        for (ui::Control* conta :
             std::initializer_list<ui::Control*>{f->DBEdtConta, f->b_conta_contabil, f->chkItensInativos})
            EXPECT_EQ(conta->Visible(), c.caixaMostraGuardado) << conta->Name();
        // Block K asked for, yet nothing locks and nothing opens by itself.
        f->CheckBox2->SetChecked(true);
        EXPECT_TRUE(caixa->Enabled());
        EXPECT_FALSE(caixa->Checked());
        EXPECT_TRUE(f->B_Imprime->Enabled());
        EXPECT_FALSE(e.GroupBox1->Visible());
        EXPECT_EQ(text::dateToStr(*e.cxdDataBase->Date()), "31/03/2015");
        // The editor box: the window grows, the file waits for a load.
        e.cxdDataBase->SetDate(dia("15"));
        caixa->SetChecked(true);
        EXPECT_EQ(f->Width(), 835);
        EXPECT_EQ(f->Height(), 621);
        EXPECT_TRUE(e.GroupBox1->Visible());
        EXPECT_FALSE(f->B_Imprime->Enabled());
        carrega(e, 0);
        EXPECT_TRUE(f->B_Imprime->Enabled());
        const int do15 = contagem("15");
        ASSERT_GT(do15, 0);
        caixa->SetChecked(false);
        EXPECT_EQ(f->Height(), 350);
        EXPECT_TRUE(f->B_Imprime->Enabled());
        caixa->SetChecked(true);
        EXPECT_FALSE(f->B_Imprime->Enabled());
        EXPECT_EQ(e.cxGrid1DBTableView1->RowCount(), c.caixaMostraGuardado ? do15 : 0);
        // A load for another base date keeps the rows of the 15th.
        e.cxdDataBase->SetDate(dia("31"));
        carrega(e, 0);
        EXPECT_EQ(contagem("15"), do15);
        EXPECT_GT(contagem("31"), 0);
        const int do31 = contagem("31");
        // The grid's own insert and delete, its navigator's and the menu's ask the user's rights.
        exec("UPDATE norda.usuario_permissao SET no_insert = 1, no_delete = 1");
        int ins = ui::vk::Insert, del = ui::vk::Delete;
        semDireito(MsgSemPermissaoIncluir, [&] { e.cxGrid1DBTableView1->OnKeyDown(nullptr, ins, 0); });
        semDireito(MsgSemPermissaoExcluir, [&] { e.cxGrid1DBTableView1->OnKeyDown(nullptr, del, ui::ssCtrl); });
        ASSERT_NE(e.NavegadorExclui, nullptr);
        semDireito(MsgSemPermissaoExcluir, [&] { e.NavegadorExclui->Click(); });
        semDireito(MsgSemPermissaoExcluir, [&] { e.Exclui3Click(nullptr); });
        EXPECT_EQ(contagem("31"), do31);
        EXPECT_EQ(e.Q_InventarioEFD.State(), db::DataSetState::Browse);
        exec("UPDATE norda.usuario_permissao SET no_insert = 0, no_delete = 0");
        dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
        del = ui::vk::Delete;
        e.cxGrid1DBTableView1->OnKeyDown(nullptr, del, ui::ssCtrl);
        EXPECT_EQ(contagem("31"), do31 - 1);
        // "Exclui" acts while the delete button is enabled.
        e.b_ExcluiProduto->SetEnabled(false);
        e.Exclui3Click(nullptr);
        EXPECT_EQ(contagem("31"), do31 - 1);
    }
}

} // namespace
