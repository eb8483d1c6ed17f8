// The edit dialog base on the real server: a new row saved, a save that fails on a constraint
// (rolled back, the row still in editing with what was typed), the commit hook inside the
// transaction, the closing question, the viewer mode of a user without update permission, and the
// delete with and without the question, refused without delete permission, failing without losing
// the other rows' unsaved changes.
#include "frame/C_DetailGrid5.h"

#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "tests/frame/ListaTesteSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using listatest::SqlClientes;

namespace {

// An editor of a client as the system's edit dialogs are: its fields on the caller's query.
class TF_EditaCliente : public TF_DetailGrid5 {
public:
    TF_EditaCliente(ui::Component* owner, db::DataSource& fonte) : TF_DetailGrid5(owner, "F_EditaCliente") {
        SetCaption("Cliente");
        SetClientWidth(420);
        SetClientHeight(200);
        edtCodigo = new ui::DBEdit(this, "edtCodigo", &fonte, "CODIGO");
        edtCodigo->SetBounds(8, 48, 80, 21);
        edtNome = new ui::DBEdit(this, "edtNome", &fonte, "NOME");
        edtNome->SetBounds(8, 76, 200, 21);
        edtValor = new ui::DBEdit(this, "edtValor", &fonte, "VALOR");
        edtValor->SetBounds(8, 104, 100, 21);
        cmbObs = new ui::DBComboBox(this, "cmbObs", &fonte, "OBS");
        cmbObs->SetItems({"pago", "aberto"});
        cmbObs->SetBounds(8, 132, 100, 21);
        B_Calcula = new ui::SpeedButton(ToolBar1, "B_Calcula", "&Calcula");
        grdVendas = new ui::DBGrid(this, "grdVendas");
        grdVendas->SetBounds(220, 48, 190, 140);
        edtNome->OnExit = [this](ui::Object*) { ++saidasNome; };
        SetActiveControl(edtCodigo);
    }
    void FormShow(ui::Object* Sender) override {
        TF_DetailGrid5::FormShow(Sender);
        ++mostras;
    }
    ui::DBEdit* edtCodigo;
    ui::DBEdit* edtNome;
    ui::DBEdit* edtValor;
    ui::DBComboBox* cmbObs;
    ui::SpeedButton* B_Calcula;
    ui::DBGrid* grdVendas;
    int saidasNome = 0;
    int mostras = 0;
};

class DetailGridTest : public listatest::ListaTest {
protected:
    void SetUp() override {
        ListaTest::SetUp();
        clientes = query(SqlClientes);
        clientes->Name = "MainTable";
        clientes->CachedUpdates = true;
        clientes->UpdateObject = &upd;
        upd.InsertSQL = "INSERT INTO norda.teste_cliente (codigo, nome, emissao, valor, obs) "
                        "VALUES (:CODIGO, :NOME, :EMISSAO, :VALOR, :OBS)";
        upd.ModifySQL = "UPDATE norda.teste_cliente SET nome = :NOME, emissao = :EMISSAO, valor = :VALOR, "
                        "obs = :OBS WHERE codigo = :OLD_CODIGO";
        upd.DeleteSQL = "DELETE FROM norda.teste_cliente WHERE codigo = :OLD_CODIGO";
        clientes->Open();
        fonte.SetDataSet(clientes.get());
        f = ui::CreateForm<TF_EditaCliente>(nullptr, fonte);
    }
    void TearDown() override {
        f->Free();
        fonte.SetDataSet(nullptr);
        clientes.reset();
        ListaTest::TearDown();
    }
    // Types into an edit as the clerk does: focus, text, and the focus moving on.
    static void digita(ui::DBEdit* e, const QString& texto) {
        e->SetFocus();
        e->selectAll();
        uitest::type(e, texto);
    }
    std::string nomeNoBanco(int codigo) {
        const auto v = column("SELECT nome FROM norda.teste_cliente WHERE codigo = " + std::to_string(codigo));
        return v.empty() ? "<nenhum>" : v[0];
    }

    db::UpdateSql upd;
    std::unique_ptr<db::Query> clientes;
    db::DataSource fonte;
    TF_EditaCliente* f = nullptr;
};

TEST_F(DetailGridTest, ANewRowIsSavedInOneTransactionWithItsCommitHook) {
    std::vector<std::string> passos;
    bool rodou = false;
    uitest::whenModal([&] {
        EXPECT_EQ(clientes->State(), db::DataSetState::Insert);
        EXPECT_EQ(f->ActiveControl(), f->edtCodigo);
        f->OnCommit = [&](bool excluindo) {
            passos.push_back(excluindo ? "commit exclusão" : "commit");
            EXPECT_TRUE(database.InTransaction());
            exec("INSERT INTO norda.teste_venda VALUES (1, 6)");
        };
        digita(f->edtCodigo, "6");
        digita(f->edtNome, "Rui");
        digita(f->edtValor, "12,5");
        clica(f->B_Grava);
        rodou = true;
    });
    f->NovoRegistro(*clientes);
    EXPECT_TRUE(rodou);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(passos, (std::vector<std::string>{"commit"}));
    EXPECT_EQ(nomeNoBanco(6), "Rui");
    EXPECT_EQ(value("SELECT valor::text FROM norda.teste_cliente WHERE codigo = 6"), "12.50");
    EXPECT_EQ(value("SELECT count(*) FROM norda.teste_venda"), "1");
    EXPECT_FALSE(clientes->UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(DetailGridTest, ASaveThatFailsOnAConstraintRollsBackAndKeepsTheRowInEditing) {
    bool rodou = false;
    uitest::whenModal([&] {
        f->OnCommit = [&](bool) { exec("INSERT INTO norda.teste_venda VALUES (7, 7)"); };
        // The code of a client that exists already.
        digita(f->edtCodigo, "1");
        digita(f->edtNome, "Lia");
        digita(f->edtValor, "3");
        clica(f->B_Grava);
        // The error went to the clerk; the dialog is still up with the typed values.
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_NE(erros[0].find("teste_cliente_pkey"), std::string::npos) << erros[0];
        EXPECT_TRUE(f->Visible());
        EXPECT_NE(clientes->State(), db::DataSetState::Browse);
        EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "Lia");
        EXPECT_EQ(clientes->FieldByName("CODIGO").AsString(), "1");
        EXPECT_EQ(f->edtNome->Text(), "Lia");
        EXPECT_FALSE(database.InTransaction());
        EXPECT_EQ(nomeNoBanco(1), "Ana");
        EXPECT_EQ(value("SELECT count(*) FROM norda.teste_venda"), "0");
        // B_Novo on a row that fails to save inserts no new row.
        clica(f->B_Novo);
        EXPECT_EQ(erros.size(), 2u);
        EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "Lia");
        // Mended, it saves.
        digita(f->edtCodigo, "7");
        clica(f->B_Grava);
        rodou = true;
    });
    f->NovoRegistro(*clientes);
    EXPECT_TRUE(rodou);
    EXPECT_EQ(nomeNoBanco(7), "Lia");
    EXPECT_EQ(value("SELECT count(*) FROM norda.teste_venda"), "1");
    EXPECT_TRUE(clientes->Locate("CODIGO", db::Variant(7)));
    EXPECT_EQ(codigos(*clientes).size(), 6u);
}

TEST_F(DetailGridTest, ACommitHookThatFailsRollsBackTheRowsOwnChange) {
    clientes->Locate("CODIGO", db::Variant(2));
    uitest::whenModal([&] {
        f->OnCommit = [](bool) { throw std::runtime_error("dependentes recusados"); };
        digita(f->edtNome, "Joãozinho");
        clica(f->B_Grava);
        EXPECT_EQ(erros, (std::vector<std::string>{"dependentes recusados"}));
        EXPECT_EQ(clientes->State(), db::DataSetState::Edit);
        EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "Joãozinho");
        EXPECT_EQ(nomeNoBanco(2), "João");
        // No: the change is discarded and the dialog closes.
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "João");
    EXPECT_FALSE(clientes->UpdatesPending());
    EXPECT_EQ(nomeNoBanco(2), "João");
}

TEST_F(DetailGridTest, ClosingAsksOnlyWhenTheRowHoldsAChangeAndCancelKeepsTheDialog) {
    // A new row without values closes without a question.
    uitest::whenModal([&] { clica(f->B_Sair); });
    f->NovoRegistro(*clientes);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(clientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(codigos(*clientes).size(), 5u);

    uitest::whenModal([&] {
        digita(f->edtCodigo, "8");
        digita(f->edtNome, "Bia");
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrCancel);
        // The question comes once the modal loop ends; after Cancel the dialog goes on.
        uitest::whenModal([&] {
            EXPECT_TRUE(f->Visible());
            EXPECT_EQ(clientes->State(), db::DataSetState::Insert);
            EXPECT_EQ(f->edtNome->Text(), "Bia");
            dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrYes);
            clica(f->B_Sair);
        });
        clica(f->B_Sair);
    });
    f->NovoRegistro(*clientes);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(nomeNoBanco(8), "Bia");
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(DetailGridTest, ExecutaOnExitRunsTheExitHandlerOnceAfterTheValueReachedTheField) {
    clientes->Locate("CODIGO", db::Variant(1));
    std::string visto;
    uitest::whenModal([&] {
        f->edtNome->SetFocus();
        uitest::type(f->edtNome, "X");
        const int antes = f->saidasNome;
        f->edtNome->OnExit = [&](ui::Object*) {
            ++f->saidasNome;
            visto = clientes->FieldByName("NOME").AsString();
        };
        f->ExecutaOnExit();
        EXPECT_EQ(f->saidasNome, antes + 1);
        EXPECT_EQ(visto, "AnaX");
        EXPECT_EQ(f->ActiveControl(), f->edtNome);
        dialogs.expectConfirmation("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
}

TEST_F(DetailGridTest, WithoutUpdatePermissionTheDialogIsAViewerAndSavesNothing) {
    permissoes(0, 1, 0);
    clientes->Locate("CODIGO", db::Variant(3));
    bool rodou = false;
    uitest::whenModal([&] {
        // Every speed button but B_Sair, every menu item but Sair1, every grid and editor locked.
        EXPECT_FALSE(f->B_Grava->Enabled());
        EXPECT_FALSE(f->B_Novo->Enabled());
        EXPECT_FALSE(f->B_Calcula->Enabled());
        EXPECT_TRUE(f->B_Sair->Enabled());
        EXPECT_FALSE(f->Grava1->Enabled());
        EXPECT_FALSE(f->Novo1->Enabled());
        EXPECT_FALSE(f->Adiciona1->Enabled());
        EXPECT_FALSE(f->Exclui1->Enabled());
        EXPECT_TRUE(f->Sair1->Enabled());
        EXPECT_TRUE(f->grdVendas->ReadOnly());
        EXPECT_TRUE(f->edtNome->ReadOnly());
        EXPECT_FALSE(f->cmbObs->Enabled());
        // Typing changes nothing; a descendant's own call to save is refused.
        f->edtNome->SetFocus();
        uitest::type(f->edtNome, "Z");
        dialogs.expectWarning("Usuário sem permissão para alterar registros!");
        EXPECT_THROW(f->Grava(), ui::SilentAbort);
        // Closing asks nothing.
        clica(f->B_Sair);
        rodou = true;
    });
    f->AlteraRegistro(*clientes);
    EXPECT_TRUE(rodou);
    EXPECT_EQ(clientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "D'Ávila");
    EXPECT_EQ(nomeNoBanco(3), "D'Ávila");

    // A new row, with the permission back, gives every control its state again.
    permissoes(0, 0, 0);
    uitest::whenModal([&] {
        EXPECT_TRUE(f->B_Grava->Enabled());
        EXPECT_TRUE(f->B_Calcula->Enabled());
        EXPECT_TRUE(f->Adiciona1->Enabled());
        EXPECT_FALSE(f->grdVendas->ReadOnly());
        EXPECT_FALSE(f->edtNome->ReadOnly());
        EXPECT_TRUE(f->cmbObs->Enabled());
        clica(f->B_Sair);
    });
    const int mostras = f->mostras;
    f->NovoRegistro(*clientes);
    EXPECT_EQ(f->mostras, mostras + 1);
}

// The viewer is locked as it shows: when the desktop first activates its window (late under load,
// or only at the clerk's first click), nothing there can be typed into or saved any more.
TEST_F(DetailGridTest, AViewerIsLockedBeforeItsWindowIsActivated) {
    permissoes(0, 1, 0);
    clientes->Locate("CODIGO", db::Variant(3));
    // What the window holds when the activation reaches it, before any handler of the activation runs.
    struct NaAtivacao : QObject {
        TF_EditaCliente* f = nullptr;
        bool vista = false, grava = true, menuGrava = true, nomeSomenteLeitura = false, gradeSomenteLeitura = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::WindowActivate && !vista) {
                vista = true;
                grava = f->B_Grava->Enabled();
                menuGrava = f->Grava1->Enabled();
                nomeSomenteLeitura = f->edtNome->ReadOnly();
                gradeSomenteLeitura = f->grdVendas->ReadOnly();
            }
            return false;
        }
    } ativacao;
    ativacao.f = f;
    f->installEventFilter(&ativacao);
    uitest::whenModal([&] { clica(f->B_Sair); });
    f->AlteraRegistro(*clientes);
    f->removeEventFilter(&ativacao);
    ASSERT_TRUE(ativacao.vista);
    EXPECT_FALSE(ativacao.grava);
    EXPECT_FALSE(ativacao.menuGrava);
    EXPECT_TRUE(ativacao.nomeSomenteLeitura);
    EXPECT_TRUE(ativacao.gradeSomenteLeitura);
    // Its show handler ran, and runs again when the next row may change.
    EXPECT_EQ(f->mostras, 1);
    permissoes(0, 0, 0);
    uitest::whenModal([&] {
        EXPECT_TRUE(f->B_Grava->Enabled());
        EXPECT_FALSE(f->edtNome->ReadOnly());
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(f->mostras, 2);
}

TEST_F(DetailGridTest, ViewingARowDisablesSavingAndGivesTheStatesBack) {
    uitest::whenModal([&] {
        EXPECT_FALSE(f->B_Grava->Enabled());
        EXPECT_FALSE(f->B_Novo->Enabled());
        EXPECT_FALSE(f->Grava1->Enabled());
        EXPECT_FALSE(f->Novo1->Enabled());
        EXPECT_EQ(clientes->State(), db::DataSetState::Browse);
        clica(f->B_Sair);
    });
    f->ConsultaRegistro(*clientes);
    EXPECT_TRUE(f->B_Grava->Enabled());
    EXPECT_TRUE(f->Novo1->Enabled());
}

TEST_F(DetailGridTest, NewRowsNeedTheInsertPermission) {
    permissoes(1, 0, 0);
    dialogs.expectWarning("Usuário sem permissão para incluir registros!");
    EXPECT_THROW(f->NovoRegistro(*clientes), ui::SilentAbort);
    EXPECT_EQ(clientes->State(), db::DataSetState::Browse);
    // Inside a change, the dialog's own new-row button is refused as well.
    clientes->Locate("CODIGO", db::Variant(1));
    uitest::whenModal([&] {
        dialogs.expectWarning("Usuário sem permissão para incluir registros!");
        clica(f->B_Novo);
        EXPECT_EQ(clientes->State(), db::DataSetState::Edit);
        clica(f->B_Sair);
    });
    f->AlteraRegistro(*clientes);
    EXPECT_EQ(codigos(*clientes).size(), 5u);
}

TEST_F(DetailGridTest, DeletingWithAndWithoutTheQuestion) {
    struct Caso {
        const char* nome;
        bool pergunta;
        int retorno;
        int resposta; // mrNone: no question expected
        int codigo;
        bool excluido;
    };
    const Caso casos[] = {
        {"sem pergunta, sim", false, ui::IDYES, ui::mrNone, 1, true},
        {"sem pergunta, outro retorno", false, ui::IDNO, ui::mrNone, 2, false},
        {"pergunta respondida sim", true, ui::IDNO, ui::mrYes, 2, true},
        {"pergunta respondida não", true, ui::IDYES, ui::mrNo, 3, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(c.codigo)));
        if (c.resposta != ui::mrNone) dialogs.expectConfirmation("Deseja excluir registro?").answer(c.resposta);
        f->ExcluiRegistro(*clientes, c.pergunta, c.retorno);
        EXPECT_EQ(nomeNoBanco(c.codigo) == "<nenhum>", c.excluido);
        EXPECT_EQ(clientes->Locate("CODIGO", db::Variant(c.codigo)), !c.excluido);
    }
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(DetailGridTest, DeletingNeedsTheDeletePermission) {
    permissoes(0, 0, 1);
    clientes->Locate("CODIGO", db::Variant(4));
    dialogs.expectWarning("Usuário sem permissão para excluir registros!");
    EXPECT_THROW(f->ExcluiRegistro(*clientes, false, ui::IDYES), ui::SilentAbort);
    EXPECT_EQ(nomeNoBanco(4), "Joana");
    EXPECT_TRUE(clientes->Locate("CODIGO", db::Variant(4)));
}

TEST_F(DetailGridTest, AFailedDeleteBringsTheRowBackAndKeepsTheOtherRowsUnsavedChanges) {
    exec("INSERT INTO norda.teste_venda VALUES (1, 1)");
    clientes->Locate("CODIGO", db::Variant(2));
    clientes->Edit();
    clientes->FieldByName("NOME").AsString("João Pedro");
    clientes->Post();
    ASSERT_TRUE(clientes->UpdatesPending());

    clientes->Locate("CODIGO", db::Variant(1));
    EXPECT_THROW(f->ExcluiRegistro(*clientes, false, ui::IDYES), db::Error);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(codigos(*clientes), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(clientes->FieldByName("CODIGO").AsInteger(), 1);
    EXPECT_EQ(nomeNoBanco(1), "Ana");
    EXPECT_EQ(nomeNoBanco(2), "João");
    ASSERT_TRUE(clientes->Locate("CODIGO", db::Variant(2)));
    EXPECT_EQ(clientes->FieldByName("NOME").AsString(), "João Pedro");
    EXPECT_EQ(clientes->GetUpdateStatus(), db::UpdateStatus::Modified);

    // The next save writes it.
    clientes->ApplyUpdates();
    clientes->CommitUpdates();
    EXPECT_EQ(nomeNoBanco(2), "João Pedro");
}

} // namespace
