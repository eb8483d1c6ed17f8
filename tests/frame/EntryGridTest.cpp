// The browse list base on the real server: buttons and menu items from the user's permissions and
// the rows there are, the filter's criteria kept between uses and forgotten on close, the sort
// after a filter, the listing without a grid, and a picture of a list with its tool bar.
#include "frame/C_EntryGrid5.h"
#include "frame/U_RotinasBanco.h"

#include "platform/report/Viewer.h"
#include "platform/ui/Grid.h"
#include "tests/frame/ListaTesteSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

using listatest::ListaTest;
using listatest::quandoFiltro;
using listatest::quandoFiltroLe;
using listatest::SqlClientes;

namespace {

class TF_ListaClientes : public TF_EntryGrid5 {
public:
    explicit TF_ListaClientes(ui::Component* owner) : TF_EntryGrid5(owner, "F_ListaClientes") {
        SetCaption("Clientes");
        SetClientWidth(640);
        SetClientHeight(300);
        MainTable->SQL = SqlClientes;
        UPD_MainTable.InsertSQL = "INSERT INTO norda.teste_cliente (codigo, nome, emissao, valor, obs) "
                                  "VALUES (:CODIGO, :NOME, :EMISSAO, :VALOR, :OBS)";
        UPD_MainTable.ModifySQL = "UPDATE norda.teste_cliente SET nome = :NOME, emissao = :EMISSAO, valor = :VALOR, "
                                  "obs = :OBS WHERE codigo = :OLD_CODIGO";
        UPD_MainTable.DeleteSQL = "DELETE FROM norda.teste_cliente WHERE codigo = :OLD_CODIGO";
        DBGrid1 = new ui::DBGrid(this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->SetDataSource(&DS_MainTable);
        DBGrid1->CreateColumn("ColCodigo", "CODIGO", "Código", 60);
        DBGrid1->CreateColumn("ColNome", "NOME", "Nome", 200);
        DBGrid1->CreateColumn("ColEmissao", "EMISSAO", "Emissão", 90);
        DBGrid1->CreateColumn("ColValor", "VALOR", "Valor", 100);
        DBGrid1->CreateColumn("ColObs", "OBS", "Observação", 140);
        DBGrid1->OnTitleClick = [this](ui::GridView&, ui::Column* c) { CliqueTitulo(c); };
    }
    ui::DBGrid* DBGrid1;
};

struct Estado {
    bool novo, altera, exclui, imprime;
};

Estado estadoDe(TF_EntryGrid5& f) {
    return {f.B_Novo->Enabled(), f.B_Altera->Enabled(), f.B_Exclui->Enabled(), f.B_Print->Enabled()};
}
Estado menuDe(TF_EntryGrid5& f) {
    return {f.Novo1->Enabled(), f.Altera1->Enabled(), f.Exclui1->Enabled(), f.Imprime1->Enabled()};
}

class EntryGridTest : public ListaTest {
protected:
    TF_ListaClientes* abre() {
        auto* f = ui::CreateForm<TF_ListaClientes>(nullptr);
        uitest::showActive(*f);
        return f;
    }
};

TEST_F(EntryGridTest, ButtonsAndMenuFollowEachCombinationOfPermissions) {
    // insert, update, delete forbidden -> B_Novo, B_Altera, B_Exclui, B_Print
    for (int ins = 0; ins <= 1; ++ins)
        for (int upd = 0; upd <= 1; ++upd)
            for (int del = 0; del <= 1; ++del) {
                SCOPED_TRACE(testing::Message() << "insert " << ins << " update " << upd << " delete " << del);
                permissoes(ins, upd, del);
                auto* f = abre();
                EXPECT_EQ(f->NoInsert(), ins == 1);
                EXPECT_EQ(f->NoUpdate(), upd == 1);
                EXPECT_EQ(f->NoDelete(), del == 1);
                const Estado b = estadoDe(*f), m = menuDe(*f);
                EXPECT_EQ(b.novo, ins == 0);
                // The edit dialog turns read-only by itself: the change button stays.
                EXPECT_TRUE(b.altera);
                EXPECT_EQ(b.exclui, del == 0);
                EXPECT_TRUE(b.imprime);
                EXPECT_EQ(m.novo, b.novo);
                EXPECT_EQ(m.altera, b.altera);
                EXPECT_EQ(m.exclui, b.exclui);
                EXPECT_EQ(m.imprime, b.imprime);
                f->Free();
            }
    // A value other than 1 forbids nothing.
    exec("UPDATE norda.usuario_permissao SET no_insert = 2, no_update = 0, no_delete = 9");
    auto* f = abre();
    EXPECT_TRUE(f->B_Novo->Enabled());
    EXPECT_TRUE(f->B_Exclui->Enabled());
    f->Free();
    // A user without a row of their own may do nothing.
    exec("DELETE FROM norda.usuario_permissao");
    f = abre();
    EXPECT_TRUE(f->NoInsert() && f->NoUpdate() && f->NoDelete());
    EXPECT_FALSE(f->B_Novo->Enabled());
    EXPECT_FALSE(f->B_Exclui->Enabled());
    f->Free();
    EXPECT_TRUE(erros.empty());
}

TEST_F(EntryGridTest, AnEmptyListEnablesItsButtonsAfterTheFirstPostDeleteOnlyWhenAllowed) {
    exec("DELETE FROM norda.teste_cliente");
    for (int del = 0; del <= 1; ++del) {
        SCOPED_TRACE(del);
        permissoes(0, 0, del);
        auto* f = abre();
        EXPECT_FALSE(f->B_Altera->Enabled());
        EXPECT_FALSE(f->B_Exclui->Enabled());
        EXPECT_FALSE(f->B_Print->Enabled());
        EXPECT_FALSE(f->Exclui1->Enabled());
        f->MainTable->Append();
        f->MainTable->FieldByName("CODIGO").AsInteger(10 + del);
        f->MainTable->FieldByName("NOME").AsString("Nova");
        f->MainTable->Post();
        EXPECT_TRUE(f->B_Altera->Enabled());
        EXPECT_TRUE(f->B_Print->Enabled());
        EXPECT_EQ(f->B_Exclui->Enabled(), del == 0);
        EXPECT_EQ(f->Exclui1->Enabled(), del == 0);
        f->MainTable->Delete();
        EXPECT_FALSE(f->B_Altera->Enabled());
        EXPECT_FALSE(f->Exclui1->Enabled());
        f->Free();
    }
}

TEST_F(EntryGridTest, AHiddenButtonKeepsItsState) {
    auto* f = ui::CreateForm<TF_ListaClientes>(nullptr);
    f->B_Exclui->Hide();
    f->B_Exclui->SetEnabled(true);
    exec("DELETE FROM norda.teste_cliente");
    uitest::showActive(*f);
    EXPECT_TRUE(f->B_Exclui->Enabled());
    EXPECT_FALSE(f->B_Altera->Enabled());
    f->Free();
}

TEST_F(EntryGridTest, TheCriteriaSurviveFromOneFilterToTheNextAndAreForgottenOnClose) {
    auto* f = abre();
    quandoFiltro({{"E", "NOME", "INICIADO", "Jo", ""}});
    clica(f->B_Filtro);
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{2, 4}));

    // The next use starts with the accepted criteria.
    std::vector<std::string> vistos;
    quandoFiltroLe(vistos);
    clica(f->B_Filtro);
    EXPECT_EQ(vistos, (std::vector<std::string>{"NOME Jo"}));

    // Cancelled, or refused by the test, the list and its criteria stay as they were.
    quandoFiltro({{"E", "CODIGO", "IGUAL", "1", ""}}, false);
    clica(f->B_Filtro);
    dialogs.expectError("Erro no Critério de Seleção!");
    quandoFiltro({{"E", "CODIGO", "IGUAL", "um", ""}});
    clica(f->B_Filtro);
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{2, 4}));
    vistos.clear();
    quandoFiltroLe(vistos);
    clica(f->B_Filtro);
    EXPECT_EQ(vistos, (std::vector<std::string>{"NOME Jo"}));

    // Ctrl+F's item runs the same filter.
    quandoFiltro({{"E", "VALOR", "MAIOR", "200", ""}});
    f->Filtro1->Click();
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{2, 4}));

    f->Close();
    f->Show();
    vistos.clear();
    quandoFiltroLe(vistos);
    clica(f->B_Filtro);
    EXPECT_TRUE(vistos.empty());
    f->Free();
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(EntryGridTest, SortingAfterAFilterKeepsTheSelection) {
    auto* f = abre();
    quandoFiltro({{"E", "EMISSAO", "ENTRE", "01/02/2024", "15/03/2024"}});
    clica(f->B_Filtro);
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{2, 3, 4, 5}));
    f->CliqueTitulo(f->DBGrid1->FindColumn("ColNome"));
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{3, 4, 2, 5}));
    EXPECT_EQ(f->MainTable->SQL.Lines().back(), "ORDER BY \"NOME\"");
    // The filter again keeps the new ordering.
    quandoFiltro({{"E", "VALOR", "MENOR", "500", ""}});
    clica(f->B_Filtro);
    EXPECT_EQ(codigos(*f->MainTable), (std::vector<int>{1, 3, 2, 5}));
    f->Free();
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(EntryGridTest, WithoutAGridThePrintButtonDoesNothing) {
    auto* f = abre();
    f->Grid = nullptr;
    clica(f->B_Print);
    f->Imprime1->Click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(erros.empty());
    f->Free();
}

TEST_F(EntryGridTest, TheListingReproducesTheGridUnderTheListsTitle) {
    auto* f = abre();
    f->Grid = f->DBGrid1;
    std::string titulo;
    std::vector<std::string> linhas;
    uitest::whenModal([&] {
        auto* janela = dynamic_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        const report::Document& doc = janela->preview().viewer().document();
        ASSERT_GE(doc.pageCount(), 1);
        if (const report::Item* label = doc.pages[0].find("QRLabel1")) titulo = label->text;
        linhas = doc.lines();
        janela->reject();
    });
    clica(f->B_Print);
    EXPECT_EQ(titulo, "Listagem Clientes");
    EXPECT_NE(std::find_if(linhas.begin(), linhas.end(),
                           [](const std::string& l) { return l.find("D'Ávila") != std::string::npos; }),
              linhas.end());
    EXPECT_TRUE(erros.empty()) << erros.front();
    f->Free();
}

// The audit log stays silent until a browse list opens: from then on the windows' changes are logged.
TEST_F(EntryGridTest, TheAuditLogIsWrittenOnlyOnceABrowseListWasOpened) {
    const std::string ativa = value("SELECT ativa_log_auditoria FROM norda.config_norda");
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = 0"); // 0 switches the log on
    exec("DELETE FROM norda.log_norda");
    LogAuditoriaAtivo = false;
    std::string log = "antes da lista";
    GravaLogAuditoria(log, "ALTERAR", "F_ListaClientes");
    EXPECT_EQ(value("SELECT count(*) FROM norda.log_norda"), "0");

    auto* f = ui::CreateForm<TF_ListaClientes>(nullptr);
    log = "com a lista";
    GravaLogAuditoria(log, "ALTERAR", "F_ListaClientes");
    EXPECT_EQ(value("SELECT string_agg(form || '|' || action || '|' || observacao, ',') FROM norda.log_norda"),
              "F_ListaClientes|ALTERAR|com a lista");
    f->Free();
    LogAuditoriaAtivo = false;
    exec("UPDATE norda.config_norda SET ativa_log_auditoria = " + (ativa.empty() ? std::string("NULL") : ativa));
}

} // namespace
