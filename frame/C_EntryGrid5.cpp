#include "frame/C_EntryGrid5.h"

#include "frame/C_Form5.h"
#include "frame/U_Listagem5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/i18n/Table.h"
#include "platform/ui/Application.h"

namespace {

// Frees a form when the step that made it ends, however it ends.
template <class F> struct Libera {
    F*& form;
    ~Libera() {
        if (form) form->Free();
        form = nullptr;
    }
};

} // namespace

void CopiaRegistros(db::Query& Origem, db::Query& Destino) {
    Destino.Close();
    Destino.Open();
    if (!Origem.Active()) return;
    Origem.First();
    while (!Origem.Eof()) {
        Destino.Append();
        for (int i = 0; i < Origem.FieldCount() && i < Destino.FieldCount(); ++i)
            Destino.Fields(i).AsVariant(Origem.Fields(i).AsVariant());
        Destino.Post();
        Origem.Next();
    }
}

const i18n::Table& TF_EntryGrid5::siLang_F_EntryGrid5() {
    static const i18n::Table table = [] {
        i18n::Table t("siLang_F_EntryGrid5");
        t.Caption({"TF_EntryGrid5"}, "EntryGrid5", "EntryGrid5", "");
        t.Caption({"B_Novo", "Novo1"}, "&Novo", "&Nuevo", "&New");
        t.Caption({"B_Altera", "Altera1"}, "&Altera", "&Edita", "&Edit");
        t.Caption({"B_Exclui", "Exclui1"}, "&Exclui", "&Borra", "&Delete");
        t.Caption({"B_Filtro", "Filtro1"}, "&Filtro", "&Filtro", "&Filter");
        t.Caption({"B_Localiza"}, "&Localiza", "En&contra", "&Find");
        t.Caption({"B_Pesquisa_Principal"}, "&Pesquisa", "", "");
        t.Caption({"B_Print", "Imprime1"}, "&Imprime", "&Imprime", "&Print");
        t.Caption({"B_Sair", "Sair1"}, "&Sair", "&Salir", "E&xit");
        t.Hint({"B_Altera"}, "Altera o registro corrente", "", "");
        t.Hint({"B_Exclui"}, "Exclui o registro corrente", "", "");
        t.Hint({"B_Filtro"}, "Filtra os dados", "", "");
        t.Hint({"B_Localiza", "B_Pesquisa_Principal"}, "Localiza um registro", "", "");
        t.Hint({"B_Novo"}, "Cria um novo registro", "", "");
        t.Hint({"B_Print"}, "Imprime relatório de conferência", "", "");
        t.Hint({"B_Sair"}, "Fechar a janela", "", "");
        t.String("IDS_0", "Listagem ", "Listado", "Report");
        t.Dialog("Abort", "&Aborta", "", "&Abort");
        t.Dialog("All", "&All", "", "&All");
        t.Dialog("Cancel", "Cancela", "Cancela", "Cancel");
        t.Dialog("Confirm", "Confirmação", "", "Confirm");
        t.Dialog("Error", "Erro", "Error", "Error");
        t.Dialog("Help", "&Help", "", "&Help");
        t.Dialog("Ignore", "&Ignore", "", "&Ignore");
        t.Dialog("Information", "Informação", "Informacíon", "Information");
        t.Dialog("No", "&Não", "&No", "&No");
        t.Dialog("No To All", "N&o to All", "", "N&o to All");
        t.Dialog("OK", "OK", "OK", "OK");
        t.Dialog("Retry", "&Retry", "", "&Retry");
        t.Dialog("Warning", "Advertência", "", "Warning");
        t.Dialog("Yes", "&Sim", "&Si", "&Yes");
        t.Dialog("Yes To All", "Yes to &All", "", "Yes to &All");
        for (const char* s : {"Template_Separator1", "Template_Separator2", "Template_Separator3", "N1", "N2"})
            t.Caption({s}, s, s, s);
        return t;
    }();
    return table;
}

TF_EntryGrid5::TF_EntryGrid5(ui::Component* owner, std::string_view name)
    : ui::Form(owner, name.empty() ? "F_EntryGrid5" : name), mainTable_(std::make_unique<db::Query>("Data_Base")) {
    SetCaption("EntryGrid5");
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    KeyPreview = false;

    Template_Panel1 = new ui::Panel(this, "Template_Panel1");
    Template_Panel1->SetAlign(ui::Align::Top);
    Template_Panel1->SetHeight(37);
    Template_Panel1->SetBevelOuter(ui::BevelCut::None);
    {
        const BarraFerramentas5 barra = MontaBarraFerramentas5(Template_Panel1, true);
        Panel_ToolBar = barra.Panel_ToolBar;
        Panel_TopToolBar = barra.Panel_TopToolBar;
        ToolBar1 = barra.ToolBar1;
        Bevel_Panel = barra.Bevel_Panel;
    }

    Template_Separator1 = new ui::ToolButton(ToolBar1, "Template_Separator1", {}, ui::ToolButtonStyle::Separator);
    B_Novo = new ui::SpeedButton(ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = new ui::SpeedButton(ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = new ui::SpeedButton(ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
    Template_Separator2 = new ui::ToolButton(ToolBar1, "Template_Separator2", {}, ui::ToolButtonStyle::Divider);
    B_Localiza = new ui::SpeedButton(ToolBar1, "B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = new ui::SpeedButton(ToolBar1, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro");
    B_Pesquisa_Principal->Hide();
    B_Filtro = new ui::SpeedButton(ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = new ui::SpeedButton(ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    Template_Separator3 = new ui::ToolButton(ToolBar1, "Template_Separator3", {}, ui::ToolButtonStyle::Divider);
    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    for (auto* b : {B_Novo, B_Altera, B_Exclui, B_Localiza, B_Pesquisa_Principal, B_Filtro, B_Print, B_Sair})
        b->SetFlat(true);

    PopupMenu1 = new ui::PopupMenu(this, "PopupMenu1");
    Novo1 = PopupMenu1->Add("Novo1", "&Novo", "Ins");
    Altera1 = PopupMenu1->Add("Altera1", "&Altera", "Alt+Enter");
    Exclui1 = PopupMenu1->Add("Exclui1", "&Exclui", "Ctrl+Del");
    N1 = PopupMenu1->Add("N1", "-");
    Filtro1 = PopupMenu1->Add("Filtro1", "&Filtro", "Ctrl+F");
    Imprime1 = PopupMenu1->Add("Imprime1", "&Imprime", "Ctrl+P");
    N2 = PopupMenu1->Add("N2", "-");
    Sair1 = PopupMenu1->Add("Sair1", "&Sair", "Alt+F4");
    SetPopupMenu(PopupMenu1);

    MainTable = mainTable_.get();
    MainTable->Name = "MainTable";
    MainTable->CachedUpdates = true;
    MainTable->UpdateObject = &UPD_MainTable;
    DS_MainTable.SetDataSet(MainTable);
    PreparaQueryCriterios(Q_Criterio_Filtro2, Upd_Criterio);
    Q_Criterio_Filtro2.Name = "Q_Criterio_Filtro2";

    ui::on(MainTable->AfterOpen, this, &TF_EntryGrid5::MainTableAfterOpen);
    ui::on(MainTable->AfterPost, this, &TF_EntryGrid5::MainTableAfterPost);
    ui::on(MainTable->AfterDelete, this, &TF_EntryGrid5::MainTableAfterDelete);

    ui::on(OnCreate, this, [this](ui::Object* s) {
        AddTranslation(siLang_F_EntryGrid5());
        FormCreate(s);
    });
    ui::on(OnShow, this, &TF_EntryGrid5::FormShow);
    ui::on(OnClose, this, &TF_EntryGrid5::FormClose);
    ui::on(OnDestroy, this, &TF_EntryGrid5::FormDestroy);
    ui::on(OnKeyPress, this, &TF_EntryGrid5::FormKeyPress);
    // B_Novo's click is the descendant's.
    ui::on(B_Altera->OnClick, this, &TF_EntryGrid5::B_AlteraClick);
    ui::on(B_Exclui->OnClick, this, &TF_EntryGrid5::B_ExcluiClick);
    ui::on(B_Localiza->OnClick, this, &TF_EntryGrid5::B_LocalizaClick);
    ui::on(B_Filtro->OnClick, this, &TF_EntryGrid5::B_FiltroClick);
    ui::on(B_Print->OnClick, this, &TF_EntryGrid5::B_PrintClick);
    ui::on(B_Sair->OnClick, this, &TF_EntryGrid5::B_SairClick);
    ui::on(Novo1->OnClick, this, &TF_EntryGrid5::Novo1Click);
    ui::on(Altera1->OnClick, this, &TF_EntryGrid5::Altera1Click);
    ui::on(Exclui1->OnClick, this, &TF_EntryGrid5::Exclui1Click);
    ui::on(Filtro1->OnClick, this, &TF_EntryGrid5::Filtro1Click);
    ui::on(Imprime1->OnClick, this, &TF_EntryGrid5::Imprime1Click);
    ui::on(Sair1->OnClick, this, &TF_EntryGrid5::Sair1Click);
}

void TF_EntryGrid5::FormCreate(ui::Object*) {
    LogAuditoriaAtivo = true;
}

void TF_EntryGrid5::FormShow(ui::Object*) {
    Q_Criterio_Filtro2.Close();
    Q_Criterio_Filtro2.Open();
    ui::application().ProcessMessages();
    const PermissoesUsuario p = LePermissoesUsuario();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(ui::Object*, ui::CloseAction&) {
    Q_Criterio_Filtro2.Close();
}

void TF_EntryGrid5::FormDestroy(ui::Object*) {
    MainTable->Close();
}

void TF_EntryGrid5::FormKeyPress(ui::Object*, char32_t& Key) {
    TeclaEnter(*this, Key, false);
}

void TF_EntryGrid5::B_SairClick(ui::Object*) {
    Close();
}

void TF_EntryGrid5::B_LocalizaClick(ui::Object*) {
    SetActiveControl(nullptr);
}

void TF_EntryGrid5::B_AlteraClick(ui::Object*) {}

void TF_EntryGrid5::B_ExcluiClick(ui::Object*) {}

void TF_EntryGrid5::B_FiltroClick(ui::Object*) {
    F_FiltroGlobal2 = ui::CreateForm<TF_FiltroGlobal2>(this);
    Libera<TF_FiltroGlobal2> libera{F_FiltroGlobal2};
    CopiaRegistros(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(*MainTable);
    if (F_FiltroGlobal2->OK) CopiaRegistros(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick(ui::Object*) {
    auto listagem = std::make_unique<TF_Listagem5>(nullptr);
    if (Grid)
        listagem->CriaRelatorio(Grid);
    else if (cxGridTV)
        listagem->CriaRelatorio(cxGridTV);
    else if (cxGridBandTV)
        listagem->CriaRelatorio(cxGridBandTV);
    else
        return;
    listagem->QRLabel1->caption = siLang_F_EntryGrid5().GetText("IDS_0") + Caption();
    listagem->Preview();
}

void TF_EntryGrid5::Novo1Click(ui::Object*) {
    B_Novo->Click();
}
void TF_EntryGrid5::Altera1Click(ui::Object*) {
    B_Altera->Click();
}
void TF_EntryGrid5::Exclui1Click(ui::Object*) {
    B_Exclui->Click();
}
void TF_EntryGrid5::Filtro1Click(ui::Object*) {
    B_Filtro->Click();
}
void TF_EntryGrid5::Imprime1Click(ui::Object*) {
    B_Print->Click();
}
void TF_EntryGrid5::Sair1Click(ui::Object*) {
    B_Sair->Click();
}

void TF_EntryGrid5::MainTableAfterOpen(db::Query&) {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterPost(db::Query&) {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterDelete(db::Query&) {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->SetEnabled(!NO_Insert);
    const bool temLinhas = MainTable->Active() && !MainTable->IsEmpty();
    if (B_Altera->Visible()) B_Altera->SetEnabled(temLinhas);
    if (B_Exclui->Visible()) B_Exclui->SetEnabled(temLinhas && !NO_Delete);
    if (B_Print->Visible()) B_Print->SetEnabled(temLinhas);
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

void TF_EntryGrid5::CliqueTitulo(ui::Column* Column) {
    if (!Column) return;
    if (db::Query* query = Column->View().DataSet()) OrdenaQueryPorCampo(*query, Column->FieldName());
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::GridView* pGrid, ui::Column*) {
    if (!pGrid) return;
    // The view this form owns under that name.
    auto* view = Find<ui::GridView>(pGrid->Name());
    if (!view) return;
    ui::Column* coluna = view->FocusedColumn();
    db::Query* query = view->DataSet();
    if (!coluna || !query) return;
    OrdenaQuery(*query, "ORDER BY " + NomeCampoSQL(coluna->FieldName()) +
                            (coluna->SortOrder() == ui::SortOrder::Ascending ? " ASC" : " DESC"));
}
