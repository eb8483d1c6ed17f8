#pragma once

// The modal edit dialogs: the caller hands over the query whose current row is created, changed,
// viewed or deleted; the dialog edits that row in place (the query has cached updates) and saves
// it in one transaction, inside which OnCommit writes the dependent rows. A user without update
// permission gets a viewer: buttons, menu items, grids and data-aware editors locked; nothing is
// saved. Deleting checks the delete permission; creating, the insert permission. On a query with
// no row, changing, viewing and deleting do nothing: no dialog, no question, no row made.

#include "platform/db/Query.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>
#include <vector>

namespace i18n {
class Table;
}
namespace ui {
class Column;
}

inline constexpr const char* MsgSemPermissaoIncluir = "Usuário sem permissão para incluir registros!";
inline constexpr const char* MsgSemPermissaoAlterar = "Usuário sem permissão para alterar registros!";
inline constexpr const char* MsgSemPermissaoExcluir = "Usuário sem permissão para excluir registros!";

class TF_DetailGrid5 : public ui::Form {
public:
    explicit TF_DetailGrid5(ui::Component* owner, std::string_view name = {});
    ~TF_DetailGrid5() override;
    std::string ClassName() const override { return "TF_DetailGrid5"; }
    static const i18n::Table& siLang_F_DetailGrid5();

    ui::Panel* Panel_ToolBar;
    ui::Panel* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    ui::Bevel* Bevel_Panel;
    ui::ToolButton* Template_Separator1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::ToolButton* Template_Separator2;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* N1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;

    // The caller's query whose current row the dialog edits.
    db::Query* MainTable = nullptr;
    // Gets the focus when the dialog shows.
    ui::Control* FirstTabField = nullptr;
    // Runs inside the save and delete transactions once the row was applied; true while deleting.
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    int ButtonResult = ui::mrNone;

    void NovoRegistro(db::Query& MTable);
    // With Visualiza the viewer whatever the user's permissions: a row that may not change is shown.
    void AlteraRegistro(db::Query& MTable, bool Visualiza = false);
    void ConsultaRegistro(db::Query& MTable);
    // Deletes the current row, after the question when Pergunta is true; otherwise Retorno stands
    // for the answer (6 = yes).
    void ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno);

    virtual void Novo();
    void Altera();
    virtual void Grava();
    void Cancela();
    void ExecutaOnExit();

    // The viewer mode is armed or on: nothing may be saved.
    bool SomenteLeitura() const { return somenteLeitura_; }

    // A descendant's enabling rules go through these two, so that none of them switches on a
    // control the viewer mode locks.
    void Habilita(ui::Object* objeto, bool habilita);
    void PermiteEdicao(ui::Edit* edit, bool permite);
    // The viewer mode locks this object (buttons but "Sair", menu items, grids, data-aware controls).
    bool TravadoNoVisualizador(const ui::Object* object) const;

    virtual void B_NovoClick(ui::Object* Sender);
    virtual void B_GravaClick(ui::Object* Sender);
    virtual void B_SairClick(ui::Object* Sender);
    virtual void Novo1Click(ui::Object* Sender);
    virtual void Grava1Click(ui::Object* Sender);
    virtual void Sair1Click(ui::Object* Sender);
    virtual void FormCreate(ui::Object* Sender);
    virtual void FormShow(ui::Object* Sender);
    virtual void FormActivate(ui::Object* Sender);
    virtual void FormClose(ui::Object* Sender, ui::CloseAction& Action);
    virtual void FormKeyPress(ui::Object* Sender, char32_t& Key);
    virtual void CliqueTitulo(ui::Column* Column);

protected:
    // A viewer locks once the show handler has run, before its window appears.
    void DoShow() override;
    // Reads the user's insert, change and delete permissions.
    void LePermissoes();
    // The family's translation table and the text of its two questions ("IDS_0": delete, "IDS_1":
    // save the changes); this family asks in the active language.
    virtual const i18n::Table& Traducao() const { return siLang_F_DetailGrid5(); }
    virtual std::string TextoPergunta(const char* id) const;
    // Grava itself runs the pending exit handler first (the buttons then leave it to Grava).
    bool GravaExecutaOnExit = false;

private:
    // One control locked by the viewer mode, with what it had before.
    struct TSavedObject {
        ui::Object* SavedObject = nullptr;
        std::string SavedClass;
        bool Enabled = true;
        bool ReadOnly = false;
        ui::NotifyEvent OnShow;
    };
    void DesfazSomenteLeitura();
    void EntraSomenteLeitura();
    void MostraModal();
    void FechaEdicao();

    // Entry 0 holds the form's show handler; the others, the locked controls.
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool somenteLeitura_ = false;
};
