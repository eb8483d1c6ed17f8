// entrak's list and edit bases on the real server: the update restriction's caption, the title
// sort, the filter round trip with its bound values, the row refresh, the delete question, the
// viewer mode, the second language; the grid listing and HabilitaCampo.
#include "categories/C_DetailGrid2.h"
#include "categories/C_EntryGrid2.h"
#include "categories/C_FiltroGlobal.h"
#include "categories/U_HabilitaCampo.h"
#include "categories/U_Listagem.h"

#include "platform/db/DataSource.h"
#include "platform/db/UpdateSql.h"
#include "platform/i18n/Language.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "tests/frame/ListaTesteSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>

#include <string>
#include <vector>

using listatest::SqlClientes;

namespace {

// A list of clients as entrak's lists are: its query, grid and data source.
class TF_ListaClientes : public TF_EntryGrid2 {
public:
    explicit TF_ListaClientes(ui::Component* owner) : TF_EntryGrid2(owner, "F_ListaClientes") {
        SetCaption("Clientes");
        SetClientWidth(600);
        SetClientHeight(300);
        Q_Clientes.Name = "MainTable";
        Q_Clientes.SQL = SqlClientes;
        Q_Clientes.CachedUpdates = true;
        Q_Clientes.UpdateObject = &Upd_Clientes;
        Upd_Clientes.ModifySQL =
            "UPDATE norda.teste_cliente SET nome = :NOME, valor = :VALOR WHERE codigo = :OLD_CODIGO";
        Q_Clientes.AfterOpen = [this](db::Query&) { ++aberturas; };
        DS_Clientes.SetDataSet(&Q_Clientes);
        DBGrid1 = new ui::DBGrid(this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->CreateColumn("colCodigo", "CODIGO", "Código", 60);
        DBGrid1->CreateColumn("colNome", "NOME", "Nome", 200);
        DBGrid1->CreateColumn("colValor", "VALOR", "Valor", 100);
        DBGrid1->SetDataSource(&DS_Clientes);
        DBGrid1->OnTitleClick = [this](ui::GridView&, ui::Column* c) { OnCliqueTitulo(c); };
        MainTable = &Q_Clientes;
        Grid = DBGrid1;
        B_Print->SetEnabled(true);
    }
    ~TF_ListaClientes() override { Q_Clientes.AfterOpen = nullptr; }

    db::UpdateSql Upd_Clientes;
    db::Query Q_Clientes{"Data_Base"};
    db::DataSource DS_Clientes;
    ui::DBGrid* DBGrid1;
    int aberturas = 0;
};

class EntryGrid2Test : public listatest::ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        lista = ui::CreateForm<TF_ListaClientes>(nullptr);
    }
    void TearDown() override {
        lista->Free();
        ListaTest::TearDown();
    }
    db::Query& q() { return lista->Q_Clientes; }
    TF_ListaClientes* lista = nullptr;
};

TEST_F(EntryGrid2Test, TheUpdateRestrictionShowsVisualiza) {
    struct Caso {
        int noInsert, noUpdate, noDelete;
        const char* altera;
        bool novo, exclui;
    };
    for (const Caso& c : {Caso{0, 0, 0, "&Altera", true, true}, Caso{0, 1, 0, "&Visualiza", true, true},
                          Caso{1, 0, 1, "&Altera", false, false}}) {
        permissoes(c.noInsert, c.noUpdate, c.noDelete);
        auto* l = ui::CreateForm<TF_ListaClientes>(nullptr);
        l->Show();
        EXPECT_EQ(l->B_Altera->Caption(), c.altera);
        EXPECT_EQ(l->B_Novo->Enabled(), c.novo);
        EXPECT_EQ(l->Novo1->Enabled(), c.novo);
        EXPECT_EQ(l->B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(l->Exclui1->Enabled(), c.exclui);
        EXPECT_FALSE(TF_EntryGrid2(nullptr).B_Print->Enabled());
        l->Free();
    }
}

TEST_F(EntryGrid2Test, TitleClicksSortAscendingThenDescendingAndWrapTheFirstTime) {
    lista->Show();
    q().Close();
    q().SQL = "SELECT CODIGO, NOME, VALOR FROM norda.teste_cliente";
    q().Open();
    ui::Column* nome = lista->DBGrid1->Columns(1);
    ui::Column* valor = lista->DBGrid1->Columns(2);
    lista->OnCliqueTitulo(nome);
    EXPECT_EQ(q().SQL.Text(), "SELECT * FROM (SELECT CODIGO, NOME, VALOR FROM norda.teste_cliente) X\n"
                              "/* Clausula ORDER BY */\nORDER BY \"NOME\" ASC /* ORDER ASC */");
    EXPECT_EQ(codigos(q()), (std::vector<int>{1, 3, 4, 2, 5}));
    lista->OnCliqueTitulo(nome);
    EXPECT_EQ(q().SQL.Lines().back(), "ORDER BY \"NOME\" DESC /* ORDER DESC */");
    EXPECT_EQ(codigos(q()), (std::vector<int>{5, 2, 4, 3, 1}));
    lista->OnCliqueTitulo(valor);
    EXPECT_EQ(q().SQL.Lines().back(), "ORDER BY \"VALOR\" ASC /* ORDER ASC */");
    EXPECT_EQ(q().SQL.Count(), 3) << "only the part from the marker on was replaced";
    EXPECT_EQ(codigos(q()), (std::vector<int>{5, 3, 1, 2, 4}));
    EXPECT_EQ(lista->ULTIMO_ORDER_BY_Filtro, "\"VALOR\"");
}

TEST_F(EntryGrid2Test, TheFilterRoundTripBindsItsValuesAndSkipsAnUnchangedSql) {
    lista->Show();
    const int abertas = lista->aberturas;
    uitest::whenModal([&] {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ListFieldWhere->Items(), (std::vector<std::string>{"CODIGO", "NOME", "EMISSAO", "VALOR", "OBS"}));
        d->MemoWhere->SetText(" \"NOME\" = 'x'' or ''a''=''a'");
        static_cast<QToolButton*>(d->B_OK)->click();
    });
    clica(lista->B_Filtro);
    EXPECT_TRUE(erros.empty()) << erros.front();
    EXPECT_EQ(codigos(q()), (std::vector<int>{5}));
    EXPECT_EQ(lista->aberturas, abertas + 1);
    EXPECT_EQ(lista->ULTIMO_CRITERIO_Filtro, " \"NOME\" = 'x'' or ''a''=''a'");
    EXPECT_EQ(q().SQL.Count(), 1) << "the filtered SQL is one line";

    // The same SQL in another case, with the same values, does not reopen.
    const std::string sql = q().SQL.Text();
    std::string outraCaixa = sql;
    for (auto& ch : outraCaixa)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    q().SQL = outraCaixa;
    q().Open();
    const int antes = lista->aberturas;
    uitest::whenModal([&] {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->MemoWhere->Text(), " \"NOME\" = 'x'' or ''a''=''a'")
            << "the dialog reopens with the last criterion";
        static_cast<QToolButton*>(d->B_OK)->click();
    });
    clica(lista->B_Filtro);
    EXPECT_EQ(lista->aberturas, antes);
    // Same text, another value: reopens.
    uitest::whenModal([&] {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(QApplication::activeModalWidget());
        d->MemoWhere->SetText(" \"NOME\" = 'Ana'");
        static_cast<QToolButton*>(d->B_OK)->click();
    });
    clica(lista->B_Filtro);
    EXPECT_EQ(lista->aberturas, antes + 1);
    EXPECT_EQ(codigos(q()), (std::vector<int>{1}));

    // A refused criterion leaves the list as it was.
    uitest::whenModal([&] {
        auto* d = dynamic_cast<TF_FiltroGlobal*>(QApplication::activeModalWidget());
        d->MemoWhere->SetText(" \"CODIGO\" = 1=1) union select 1, 'x', null, 1, null --");
        dialogs.expect(ui::MsgDlgType::Error).answer(ui::mrOk);
        static_cast<QToolButton*>(d->B_OK)->click();
        EXPECT_TRUE(d->Visible()) << "the dialog stays open to be corrected";
        static_cast<QToolButton*>(d->B_Cancela)->click();
    });
    clica(lista->B_Filtro);
    EXPECT_EQ(codigos(q()), (std::vector<int>{1}));

    // AplicaFiltro: the dialog hidden, the extra condition kept.
    lista->AplicaFiltro("codigo > 3");
    EXPECT_EQ(lista->ULTIMA_CONDICAO_EXTRA, "codigo > 3");
    EXPECT_EQ(codigos(q()), (std::vector<int>{}));
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(EntryGrid2Test, TheRowRefreshReadsTheStoredRowAndWritesNothing) {
    lista->Show();
    ASSERT_TRUE(q().Locate("CODIGO", db::Variant(2)));
    exec("UPDATE norda.teste_cliente SET nome = 'João Pedro', valor = 7 WHERE codigo = 2");
    const std::string modifica = lista->Upd_Clientes.ModifySQL.Text();
    lista->AtualizaValueFields("CODIGO");
    EXPECT_EQ(q().FieldByName("NOME").AsString(), "João Pedro");
    EXPECT_EQ(q().FieldByName("VALOR").AsVariant().toDecimal(), text::Decimal::fromInt(7));
    EXPECT_FALSE(q().UpdatesPending());
    EXPECT_EQ(lista->Upd_Clientes.ModifySQL.Text(), modifica);
    EXPECT_EQ(value("SELECT nome FROM norda.teste_cliente WHERE codigo = 2"), "João Pedro");
    EXPECT_THROW(lista->AtualizaValueFields("codigo; drop table x"), std::invalid_argument);
}

TEST_F(EntryGrid2Test, PrintingWithoutAGridDoesNothing) {
    auto* l = ui::CreateForm<TF_EntryGrid2>(nullptr);
    l->B_PrintClick(l->B_Print);
    EXPECT_TRUE(dialogs.shown().empty());
    l->Free();
}

// ---- the edit base ----

class TF_EditaCliente2 : public TF_DetailGrid2 {
public:
    TF_EditaCliente2(ui::Component* owner, db::DataSource& fonte) : TF_DetailGrid2(owner, "F_EditaCliente2") {
        SetCaption("Cliente");
        edtCodigo = new ui::DBEdit(this, "edtCodigo", &fonte, "CODIGO");
        edtCodigo->SetBounds(8, 48, 80, 21);
        edtNome = new ui::DBEdit(this, "edtNome", &fonte, "NOME");
        edtNome->SetBounds(8, 76, 200, 21);
        edtNome->OnExit = [this](ui::Object*) { ++saidasNome; };
        grdVendas = new ui::DBGrid(this, "grdVendas");
        grdVendas->SetBounds(220, 48, 190, 140);
    }
    ui::DBEdit* edtCodigo;
    ui::DBEdit* edtNome;
    ui::DBGrid* grdVendas;
    int saidasNome = 0;
};

class DetailGrid2Test : public listatest::ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        clientes = query(SqlClientes);
        clientes->CachedUpdates = true;
        clientes->UpdateObject = &upd;
        upd.InsertSQL = "INSERT INTO norda.teste_cliente (codigo, nome) VALUES (:CODIGO, :NOME)";
        upd.ModifySQL = "UPDATE norda.teste_cliente SET nome = :NOME WHERE codigo = :OLD_CODIGO";
        upd.DeleteSQL = "DELETE FROM norda.teste_cliente WHERE codigo = :OLD_CODIGO";
        clientes->Open();
        fonte.SetDataSet(clientes.get());
    }
    void TearDown() override {
        if (f) f->Free();
        i18n::Dispatcher::Main().SetActiveLanguage(1);
        fonte.SetDataSet(nullptr);
        clientes.reset();
        ListaTest::TearDown();
    }
    void cria() { f = ui::CreateForm<TF_EditaCliente2>(nullptr, fonte); }
    std::string nomeNoBanco(int codigo) {
        const auto v = column("SELECT nome FROM norda.teste_cliente WHERE codigo = " + std::to_string(codigo));
        return v.empty() ? "<nenhum>" : v[0];
    }

    db::UpdateSql upd;
    std::unique_ptr<db::Query> clientes;
    db::DataSource fonte;
    TF_EditaCliente2* f = nullptr;
};

TEST_F(DetailGrid2Test, DeleteAlwaysAsksAndNoWritesNothing) {
    cria();
    ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(4)));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrNo);
    f->ExcluiRegistro(*clientes);
    EXPECT_EQ(nomeNoBanco(4), "Joana");
    EXPECT_FALSE(clientes->UpdatesPending());
    EXPECT_EQ(codigos(*clientes).size(), 5u);
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrYes);
    f->ExcluiRegistro(*clientes);
    EXPECT_EQ(nomeNoBanco(4), "<nenhum>");
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(DetailGrid2Test, SavingRunsThePendingExitHandlerOnce) {
    cria();
    ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(2)));
    uitest::whenModal([&] {
        f->edtNome->SetFocus();
        f->edtNome->selectAll();
        uitest::type(f->edtNome, "Joãozinho");
        clica(f->B_Grava);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(f->saidasNome, 1);
    EXPECT_EQ(nomeNoBanco(2), "Joãozinho");
    EXPECT_TRUE(erros.empty()) << erros.front();
    // Closing with Yes to the question: the exit handler runs once there too.
    uitest::whenModal([&] {
        f->edtNome->SetFocus();
        f->edtNome->selectAll();
        uitest::type(f->edtNome, "Joãozão");
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrYes);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(f->saidasNome, 2);
    EXPECT_EQ(nomeNoBanco(2), "Joãozão");
}

TEST_F(DetailGrid2Test, AReadOnlyUserHasOnlySairAndCannotSave) {
    permissoes(0, 1, 0);
    cria();
    ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(1)));
    uitest::whenModal([&] {
        EXPECT_FALSE(f->B_Novo->Enabled());
        EXPECT_FALSE(f->B_Grava->Enabled());
        EXPECT_TRUE(f->B_Sair->Enabled());
        EXPECT_FALSE(f->Novo1->Enabled());
        EXPECT_FALSE(f->Grava1->Enabled());
        EXPECT_TRUE(f->Sair1->Enabled());
        EXPECT_FALSE(f->Adiciona1->Enabled());
        EXPECT_TRUE(f->grdVendas->ReadOnly());
        EXPECT_TRUE(f->edtNome->ReadOnly());
        dialogs.expectWarning("Usuário sem permissão para alterar registros!");
        EXPECT_THROW(f->Grava(), ui::SilentAbort);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(nomeNoBanco(1), "Ana");
    // A new row gives the buttons back.
    permissoes(0, 0, 0);
    uitest::whenModal([&] {
        EXPECT_TRUE(f->B_Grava->Enabled());
        EXPECT_TRUE(f->Novo1->Enabled());
        EXPECT_FALSE(f->edtNome->ReadOnly());
        clica(f->B_Sair);
    });
    f->NovoRegistro(*clientes);
}

TEST_F(DetailGrid2Test, TheSecondLanguageRelabelsTheMenuButNotTheButtonOrTheQuestions) {
    i18n::Dispatcher::Main().SetActiveLanguage(2);
    cria();
    EXPECT_EQ(f->Novo1->Caption(), "&Nuevo");
    EXPECT_EQ(f->Sair1->Caption(), "&Salir");
    EXPECT_EQ(f->Exclui1->Caption(), "&Borra");
    EXPECT_EQ(f->Grava1->Caption(), "&Grava");
    EXPECT_EQ(f->B_Novo->Caption(), "&Novo");
    EXPECT_EQ(f->B_Novo->Hint(), "Grava e insere um novo registro");
    EXPECT_EQ(f->B_Sair->Hint(), "Fechar a tela");
    ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(3)));
    dialogs.expectConfirmation("Deseja excluir registro?").answer(ui::mrNo);
    f->ExcluiRegistro(*clientes);
    uitest::whenModal([&] {
        f->edtNome->SetFocus();
        uitest::type(f->edtNome, "x");
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(nomeNoBanco(3), "D'Ávila");
}

// ---- the listing and HabilitaCampo ----

class ListagemTest : public frametest::FrameDbTest {
protected:
    void SetUp() override {
        FrameDbTest::SetUp();
        exec("DROP TABLE IF EXISTS listagem2_teste");
        exec("CREATE TABLE listagem2_teste (codigo integer, nome varchar(40), valor numeric(12,2), emissao date, "
             "obs varchar(40))");
        exec("INSERT INTO listagem2_teste SELECT n, 'Cliente ' || n, n * 10.5, DATE '2024-01-01' + n, 'obs ' || n "
             "FROM generate_series(1, 60) n");
        q = query("SELECT codigo, nome, valor, emissao, obs FROM listagem2_teste ORDER BY codigo");
        q->Open();
        fonte.SetDataSet(q.get());
    }
    void TearDown() override {
        fonte.SetDataSet(nullptr);
        FrameDbTest::TearDown();
    }
    std::unique_ptr<db::Query> q;
    db::DataSource fonte;
    QWidget host;
};

TEST_F(ListagemTest, VisibleColumnsOnlyLandscapeOnceAndADroppedColumnWithLaterOnesPrinted) {
    ui::DBGrid grid(&host, "DBGrid1");
    struct Col {
        const char* campo;
        int largura;
        bool visivel;
    };
    // 1..301, 311..611, (hidden), 621..921 (beyond portrait), 931..1231 (beyond landscape), 931..1031.
    for (const Col& c : {Col{"CODIGO", 300, true}, Col{"NOME", 300, true}, Col{"OBS", 50, false},
                         Col{"VALOR", 300, true}, Col{"EMISSAO", 300, true}, Col{"OBS", 100, true}}) {
        auto* col = grid.CreateColumn(std::string("col") + c.campo + std::to_string(c.largura), c.campo,
                                      std::string("Título ") + c.campo, c.largura);
        col->SetVisible(c.visivel);
    }
    grid.Columns(3)->SetAlignment(ui::Alignment::Right);
    grid.Columns(3)->SetHeaderAlignment(ui::Alignment::Center);
    grid.SetDataSource(&fonte);

    TF_Listagem l(nullptr);
    const double rodape = l.QRLabel5->left;
    l.CriaRelatorio(&grid);
    l.QRLabel1->caption = "Listagem Clientes";
    EXPECT_EQ(l.Report.page.orientation, report::Orientation::Landscape);
    EXPECT_EQ(l.QRLabel5->left, rodape + 328);
    std::vector<std::string> titulos;
    for (const auto& p : l.ColumnHeaderBand1->printables())
        titulos.push_back(dynamic_cast<const report::Label&>(*p).caption);
    EXPECT_EQ(titulos, (std::vector<std::string>{"Título CODIGO", "Título NOME", "Título VALOR", "Título OBS"}));
    const auto& valor = dynamic_cast<const report::Label&>(*l.ColumnHeaderBand1->printables()[2]);
    EXPECT_EQ(valor.alignment, report::Alignment::Center);
    EXPECT_EQ(dynamic_cast<const report::DataText&>(*l.DetailBand1->printables()[2]).alignment,
              report::Alignment::Right);

    const report::Document doc = report::layOut(l.Report);
    ASSERT_GE(doc.pageCount(), 2);
    EXPECT_EQ(doc.pages[0].find("QRLabel4")->text, "NORDA - Sistemas Corporativos");
    EXPECT_EQ(doc.pages[0].findAll("QRDBTextColuna5").front()->text, "obs 1");
    EXPECT_EQ(doc.pages[0].find("QRDBTextColuna4"), nullptr);
    const report::Item* logo = doc.pages[0].find("QRImage1");
    EXPECT_TRUE(!logo || logo->image.isNull()) << "a company without a logo prints without it";
    if (const char* pasta = std::getenv("ENTRAK_SHOTS")) {
        QDir().mkpath(pasta);
        report::savePng(doc, 0, std::string(pasta) + "/listagem.png");
    }

    // No rows: nothing is printed.
    exec("DELETE FROM listagem2_teste");
    q->Close();
    q->Open();
    TF_Listagem vazio(nullptr);
    vazio.CriaRelatorio(&grid);
    EXPECT_EQ(report::layOut(vazio.Report).pageCount(), 0);
}

TEST_F(ListagemTest, HabilitaCampoSwitchesEditsAndMemosBetweenEditableAndReadOnly) {
    q->Close();
    q->CachedUpdates = true;
    q->Open();
    ui::DBEdit edit(&host, "edit", &fonte, "NOME");
    ui::DBMemo memo(&host, "memo", &fonte, "OBS");
    ui::CheckBox outro(&host, "outro", "x");
    HabilitaCampo(&edit, 0);
    EXPECT_TRUE(edit.Enabled());
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_FALSE(edit.TabStop());
    EXPECT_EQ(edit.Color(), ui::clMenu);
    HabilitaCampo(&memo, false);
    EXPECT_TRUE(memo.ReadOnly());
    EXPECT_TRUE(memo.TabStop()) << "the Tab key still reaches a memo";
    HabilitaCampo(&edit, true);
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_TRUE(edit.TabStop());
    EXPECT_EQ(edit.Color(), ui::clWhite);
    outro.SetTabStop(true);
    HabilitaCampo(&outro, 0);
    EXPECT_TRUE(outro.TabStop()) << "a class it does not know is left as it is";
}

} // namespace
