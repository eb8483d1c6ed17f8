#include "frame/C_DetailGrid5.h"

#include "frame/C_Form5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/i18n/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"

namespace {

bool editando(const db::Query* q) {
    return q && (q->State() == db::DataSetState::Edit || q->State() == db::DataSetState::Insert);
}

// No row to change, view or delete: on an empty list those do nothing (Edit would insert one).
bool semLinha(const db::Query& q) {
    return !editando(&q) && (!q.Active() || q.IsEmpty());
}

void recusa(const char* texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
    ui::Abort();
}

} // namespace

const i18n::Table& TF_DetailGrid5::siLang_F_DetailGrid5() {
    static const i18n::Table table = [] {
        i18n::Table t("siLang_F_DetailGrid5");
        t.Caption({"TF_DetailGrid5"}, "F_DetailGrid5", "", "");
        t.Caption({"B_Novo", "Novo1"}, "&Novo", "&Nuevo", "&New");
        t.Caption({"B_Grava", "Grava1"}, "&Grava", "", "");
        t.Caption({"B_Sair", "Sair1"}, "&Sair", "&Salir", "E&xit");
        t.Caption({"Adiciona1"}, "&Adiciona", "&Añade", "&Adds");
        t.Caption({"Modifica1"}, "&Modifica", "", "");
        t.Caption({"Exclui1"}, "&Exclui", "&Borra", "&Delete");
        t.Hint({"B_Novo"}, "Gravar e inserir um registro", "", "");
        t.Hint({"B_Grava"}, "Gravar e fechar a tela", "", "");
        t.Hint({"B_Sair"}, "Fechar a janela", "", "");
        t.String("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
        t.String("IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                 "Do you save record?");
        for (const char* d : {"Warning", "Error", "Information", "Confirm", "OK", "Cancel"})
            t.Dialog(d, d, "", "");
        t.Dialog("Yes", "&Yes", "", "");
        t.Dialog("No", "&No", "", "");
        t.Dialog("Abort", "&Abort", "", "");
        t.Dialog("Retry", "&Retry", "", "");
        t.Dialog("Ignore", "&Ignore", "", "");
        t.Dialog("All", "&All", "", "");
        t.Dialog("No To All", "N&o to All", "", "");
        t.Dialog("Yes To All", "Yes to &All", "", "");
        t.Dialog("Help", "&Help", "", "");
        for (const char* s : {"Template_Separator1", "Template_Separator2", "N1"})
            t.Caption({s}, s, s, s);
        return t;
    }();
    return table;
}

TF_DetailGrid5::TF_DetailGrid5(ui::Component* owner, std::string_view name)
    : ui::Form(owner, name.empty() ? "F_DetailGrid5" : name) {
    SetCaption("F_DetailGrid5");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    KeyPreview = true;

    {
        const BarraFerramentas5 barra = MontaBarraFerramentas5(this, false);
        Panel_ToolBar = barra.Panel_ToolBar;
        Panel_TopToolBar = barra.Panel_TopToolBar;
        ToolBar1 = barra.ToolBar1;
        Bevel_Panel = barra.Bevel_Panel;
    }

    Template_Separator1 = new ui::ToolButton(ToolBar1, "Template_Separator1", {}, ui::ToolButtonStyle::Separator);
    B_Novo = new ui::SpeedButton(ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = new ui::SpeedButton(ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    Template_Separator2 = new ui::ToolButton(ToolBar1, "Template_Separator2", {}, ui::ToolButtonStyle::Divider);
    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    for (auto* b : {B_Novo, B_Grava, B_Sair})
        b->SetFlat(true);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", "Ins");
    Grava1 = PopupMenu1->Add("Grava1", "&Grava", "Ctrl+S");
    N1 = PopupMenu1->Add("N1", "-");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", "Esc");
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");
    Adiciona1 = PopupMenu2->Add("Adiciona1", "&Adiciona", "Ins");
    Modifica1 = PopupMenu2->Add("Modifica1", "&Modifica", "Enter");
    Exclui1 = PopupMenu2->Add("Exclui1", "&Exclui", "Ctrl+Del");

    ui::on(OnCreate, this, [this](ui::Object* s) {
        AddTranslation(Traducao());
        FormCreate(s);
    });
    ui::on(OnShow, this, &TF_DetailGrid5::FormShow);
    ui::on(OnActivate, this, &TF_DetailGrid5::FormActivate);
    ui::on(OnClose, this, &TF_DetailGrid5::FormClose);
    ui::on(OnKeyPress, this, &TF_DetailGrid5::FormKeyPress);
    ui::on(B_Novo->OnClick, this, &TF_DetailGrid5::B_NovoClick);
    ui::on(B_Grava->OnClick, this, &TF_DetailGrid5::B_GravaClick);
    ui::on(B_Sair->OnClick, this, &TF_DetailGrid5::B_SairClick);
    ui::on(Novo1->OnClick, this, &TF_DetailGrid5::Novo1Click);
    ui::on(Grava1->OnClick, this, &TF_DetailGrid5::Grava1Click);
    ui::on(Sair1->OnClick, this, &TF_DetailGrid5::Sair1Click);
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

std::string TF_DetailGrid5::TextoPergunta(const char* id) const {
    return Traducao().GetText(id);
}

void TF_DetailGrid5::FormCreate(ui::Object*) {
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(ui::Object*) {
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormKeyPress(ui::Object*, char32_t& Key) {
    TeclaEnter(*this, Key, true);
}

void TF_DetailGrid5::CliqueTitulo(ui::Column* Column) {
    if (!Column) return;
    if (db::Query* query = Column->View().DataSet()) OrdenaQueryPorCampo(*query, Column->FieldName());
}

void TF_DetailGrid5::LePermissoes() {
    const PermissoesUsuario p = LePermissoesUsuario();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

void TF_DetailGrid5::MostraModal() {
    ShowModal();
}

void TF_DetailGrid5::FechaEdicao() {
    if (editando(MainTable)) MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(db::Query& MTable) {
    MainTable = &MTable;
    LePermissoes();
    if (NO_Insert) recusa(MsgSemPermissaoIncluir);
    DesfazSomenteLeitura();
    Novo();
    MostraModal();
    FechaEdicao();
}

void TF_DetailGrid5::AlteraRegistro(db::Query& MTable, bool Visualiza) {
    if (semLinha(MTable)) return;
    MainTable = &MTable;
    LePermissoes();
    const bool visualizador = NO_Update || Visualiza;
    // A row that may change gets back the controls a viewer of an earlier row locked.
    if (!visualizador) DesfazSomenteLeitura();
    if (!OnShow && SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = visualizador;
    somenteLeitura_ = visualizador;
    Altera();
    MostraModal();
    FechaEdicao();
}

void TF_DetailGrid5::ConsultaRegistro(db::Query& MTable) {
    if (semLinha(MTable)) return;
    MainTable = &MTable;
    const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
    const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    struct Devolve {
        TF_DetailGrid5& f;
        bool grava, novo, grava1, novo1;
        ~Devolve() {
            f.B_Grava->SetEnabled(grava);
            f.B_Novo->SetEnabled(novo);
            f.Grava1->SetEnabled(grava1);
            f.Novo1->SetEnabled(novo1);
        }
    } devolve{*this, grava, novo, grava1, novo1};
    MostraModal();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno) {
    if (semLinha(MTable)) return;
    MainTable = &MTable;
    // The caller's button follows the permission, but the dialog is the last word on it.
    LePermissoes();
    if (NO_Delete) recusa(MsgSemPermissaoExcluir);
    if (Pergunta)
        Retorno = ui::dialogs().MessageDlg(TextoPergunta("IDS_0"), ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo);
    if (Retorno != ui::IDYES) return;

    const db::Bookmark linha = MTable.GetBookmark();
    bool excluida = false;
    try {
        db::Transaction transacao(MTable.database());
        MTable.Delete();
        excluida = true;
        MTable.ApplyUpdates();
        if (OnCommit) OnCommit(true);
        transacao.commit();
    } catch (...) {
        // Rolled back by now. Only the deleted row comes back: the other rows keep their unsaved changes.
        if (excluida && MTable.Active()) MTable.RevertRecord(linha);
        throw;
    }
    MTable.CommitUpdates();
}

void TF_DetailGrid5::Novo() {
    MainTable->Insert();
}

void TF_DetailGrid5::Altera() {
    // Edit on an empty dataset inserts a row: a new row, under the right to insert.
    if (semLinha(*MainTable) && MainTable->Active()) {
        LePermissoes();
        if (NO_Insert) recusa(MsgSemPermissaoIncluir);
    }
    MainTable->Edit();
}

void TF_DetailGrid5::Grava() {
    if (GravaExecutaOnExit) ExecutaOnExit();
    if (somenteLeitura_) recusa(MsgSemPermissaoAlterar);
    try {
        db::Transaction transacao(MainTable->database());
        if (editando(MainTable)) MainTable->Post();
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(false);
        transacao.commit();
    } catch (...) {
        // Rolled back by now. The row goes back into editing with what the clerk typed.
        if (MainTable->Active()) Altera();
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid5::Cancela() {
    if (editando(MainTable)) MainTable->Cancel();
    if (MainTable && MainTable->Active()) MainTable->CancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit() {
    auto* edit = dynamic_cast<ui::DBEdit*>(ActiveControl());
    if (!edit) return;
    // Detached while the value reaches the field, so the handler runs once, after it.
    ui::NotifyEvent saida = std::move(edit->OnExit);
    edit->OnExit = nullptr;
    try {
        SetActiveControl(nullptr);
        if (saida) saida(edit);
    } catch (...) {
        edit->OnExit = std::move(saida);
        throw;
    }
    edit->OnExit = std::move(saida);
    if (edit->CanFocus()) edit->SetFocus();
}

void TF_DetailGrid5::B_GravaClick(ui::Object*) {
    if (!GravaExecutaOnExit) ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_NovoClick(ui::Object* Sender) {
    if (NO_Insert) recusa(MsgSemPermissaoIncluir);
    if (!GravaExecutaOnExit) ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow(Sender);
}

void TF_DetailGrid5::B_SairClick(ui::Object*) {
    Close();
}

void TF_DetailGrid5::Novo1Click(ui::Object*) {
    B_Novo->Click();
}
void TF_DetailGrid5::Grava1Click(ui::Object*) {
    B_Grava->Click();
}
void TF_DetailGrid5::Sair1Click(ui::Object*) {
    B_Sair->Click();
}

void TF_DetailGrid5::DoShow() {
    ui::Form::DoShow();
    // Not left to the activation: the desktop activates a new window when it sees fit (a window it
    // keeps inactive, at the clerk's first click, which reaches the window too), and until then the
    // row the clerk may only see could be typed into and saved.
    if (SaveObjectsNow) EntraSomenteLeitura();
}

void TF_DetailGrid5::FormActivate(ui::Object*) {
    if (SaveObjectsNow) EntraSomenteLeitura();
}

bool TF_DetailGrid5::TravadoNoVisualizador(const ui::Object* o) const {
    if (auto* b = dynamic_cast<const ui::SpeedButton*>(o))
        return b != B_Sair && !dynamic_cast<const ui::ToolButton*>(o);
    if (auto* m = dynamic_cast<const ui::MenuItem*>(o)) return m != Sair1 && !m->IsSeparator();
    // Every grid kind, not only the plain one: none may edit the row in this mode.
    if (dynamic_cast<const ui::GridView*>(o)) return true;
    auto* c = dynamic_cast<const ui::Control*>(o);
    return c && c->IsDataAware();
}

void TF_DetailGrid5::Habilita(ui::Object* objeto, bool habilita) {
    const bool ativo = habilita && !(somenteLeitura_ && TravadoNoVisualizador(objeto));
    if (auto* c = dynamic_cast<ui::Control*>(objeto))
        c->SetEnabled(ativo);
    else if (auto* m = dynamic_cast<ui::MenuItem*>(objeto))
        m->SetEnabled(ativo);
}

void TF_DetailGrid5::PermiteEdicao(ui::Edit* edit, bool permite) {
    if (!edit) return;
    edit->SetReadOnly(!permite || (somenteLeitura_ && TravadoNoVisualizador(edit)));
}

void TF_DetailGrid5::EntraSomenteLeitura() {
    BringToFront();
    SavedObjects.clear();
    SavedObjects.push_back({this, ClassName(), true, false, OnShow});
    OnShow = nullptr;
    for (ui::Object* o : Objects()) {
        if (!TravadoNoVisualizador(o)) continue;
        TSavedObject s{o, o->ClassName(), true, false, {}};
        if (auto* b = dynamic_cast<ui::SpeedButton*>(o)) {
            s.Enabled = b->Enabled();
            b->SetEnabled(false);
        } else if (auto* m = dynamic_cast<ui::MenuItem*>(o)) {
            s.Enabled = m->Enabled();
            m->SetEnabled(false);
        } else if (auto* g = dynamic_cast<ui::GridView*>(o)) {
            s.ReadOnly = !g->Editing();
            g->SetEditing(false);
        } else if (auto* e = dynamic_cast<ui::Edit*>(o)) {
            s.ReadOnly = e->ReadOnly();
            e->SetReadOnly(true);
        } else if (auto* c = dynamic_cast<ui::Control*>(o)) {
            s.Enabled = c->Enabled();
            c->SetEnabled(false);
        }
        SavedObjects.push_back(std::move(s));
    }
    SavedObjectsCount = static_cast<int>(SavedObjects.size());
    SaveObjectsNow = false;
}

void TF_DetailGrid5::DesfazSomenteLeitura() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[static_cast<size_t>(i)];
        if (i == 0) {
            OnShow = s.OnShow;
            continue;
        }
        ui::Object* o = s.SavedObject;
        if (auto* b = dynamic_cast<ui::SpeedButton*>(o))
            b->SetEnabled(s.Enabled);
        else if (auto* m = dynamic_cast<ui::MenuItem*>(o))
            m->SetEnabled(s.Enabled);
        else if (auto* g = dynamic_cast<ui::GridView*>(o))
            g->SetEditing(!s.ReadOnly);
        else if (auto* e = dynamic_cast<ui::Edit*>(o))
            e->SetReadOnly(s.ReadOnly);
        else if (auto* c = dynamic_cast<ui::Control*>(o))
            c->SetEnabled(s.Enabled);
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    somenteLeitura_ = false;
}

void TF_DetailGrid5::FormClose(ui::Object*, ui::CloseAction& Action) {
    if (!MainTable || NO_Update || somenteLeitura_) return;
    if (editando(MainTable)) ExecutaOnExit();
    if (!MainTable->CachedUpdates || !(MainTable->UpdatesPending() || ExisteAlteracao(MainTable))) return;
    const int resposta = ui::dialogs().MessageDlg(TextoPergunta("IDS_1"), ui::MsgDlgType::Confirmation,
                                                  ui::mbYes | ui::mbNo | ui::mbCancel);
    if (resposta == ui::mrYes) {
        // The exit handler ran before the question; the save does not run it a second time.
        struct SemSaida {
            bool& flag;
            bool antes;
            ~SemSaida() { flag = antes; }
        } semSaida{GravaExecutaOnExit, GravaExecutaOnExit};
        GravaExecutaOnExit = false;
        try {
            Grava();
        } catch (...) {
            Action = ui::CloseAction::None;
            throw;
        }
    } else if (resposta == ui::mrNo) {
        Cancela();
    } else {
        Action = ui::CloseAction::None;
    }
}
