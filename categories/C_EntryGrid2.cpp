#include "categories/C_EntryGrid2.h"

#include "categories/C_FiltroGlobal.h"
#include "categories/U_Listagem.h"
#include "frame/C_Form5.h"
#include "frame/U_Listagem5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Application.h"
#include "platform/ui/Grid.h"

#include <cctype>
#include <memory>

namespace {

bool mesmoTexto(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value and data type, not the name.
void copiaValor(const db::Param& de, db::Param& para) {
    if (de.IsNull())
        para.Clear(de.DataType());
    else
        para.AsVariant(de.Value());
}

// Frees the dialog when the step that made it ends, however it ends.
struct LiberaFiltro {
    TF_FiltroGlobal* form;
    ~LiberaFiltro() { form->Free(); }
};

} // namespace

TF_EntryGrid2::TF_EntryGrid2(ui::Component* owner, std::string_view name)
    : ui::Form(owner, name.empty() ? "F_EntryGrid2" : name) {
    SetCaption("F_EntryGrid2");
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
    B_Novo = new ui::SpeedButton(ToolBar1, "B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = new ui::SpeedButton(ToolBar1, "B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = new ui::SpeedButton(ToolBar1, "B_Exclui", "&Exclui", "Exclui o registro corrente");
    ToolButton5 = new ui::ToolButton(ToolBar1, "ToolButton5", {}, ui::ToolButtonStyle::Divider);
    B_Filtro = new ui::SpeedButton(ToolBar1, "B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = new ui::SpeedButton(ToolBar1, "B_Print", "&Imprime", "Imprime relatório de conferência");
    B_Print->SetEnabled(false);
    ToolButton6 = new ui::ToolButton(ToolBar1, "ToolButton6", {}, ui::ToolButtonStyle::Divider);
    B_Sair = new ui::SpeedButton(ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    for (auto* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print, B_Sair})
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
    N3 = PopupMenu1->Add("N3", "-");
    Permisses1 = PopupMenu1->Add("Permisses1", "Permissões");
    SetPopupMenu(PopupMenu1);

    OnCreate = [this](ui::Object* s) { FormCreate(s); };
    OnShow = [this](ui::Object* s) { FormShow(s); };
    OnDestroy = [this](ui::Object* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::Object* s, char32_t& key) { FormKeyPress(s, key); };
    // B_Novo's click is the descendant's.
    B_Altera->OnClick = [this](ui::Object* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Object* s) { B_ExcluiClick(s); };
    B_Filtro->OnClick = [this](ui::Object* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](ui::Object* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](ui::Object* s) { B_SairClick(s); };
    const std::pair<ui::MenuItem*, ui::SpeedButton*> itens[] = {{Novo1, B_Novo},     {Altera1, B_Altera},
                                                                {Exclui1, B_Exclui}, {Filtro1, B_Filtro},
                                                                {Imprime1, B_Print}, {Sair1, B_Sair}};
    for (const auto& [item, botao] : itens) {
        ui::SpeedButton* b = botao;
        item->OnClick = [b](ui::Object*) { b->Click(); };
    }
}

void TF_EntryGrid2::FormCreate(ui::Object*) {}

void TF_EntryGrid2::FormShow(ui::Object*) {
    if (!MainTableFiltro) MainTableFiltro = MainTable;
    if (MainTableFiltro) SQL_INICIAL_Filtro = MainTableFiltro->SQL.Text();
    const PermissoesUsuario p = LePermissoesUsuario();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    B_Novo->SetEnabled(!NO_Insert);
    B_Altera->SetCaption(NO_Update ? "&Visualiza" : "&Altera");
    B_Exclui->SetEnabled(!NO_Delete);
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    if (MainTable) MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(ui::Object*) {
    if (MainTable) MainTable->Close();
}

void TF_EntryGrid2::FormKeyPress(ui::Object*, char32_t& Key) {
    // Enter moves on from any control, a grid's included.
    if (Key != 13) return;
    Key = 0;
    SelectNext(true);
}

void TF_EntryGrid2::B_AlteraClick(ui::Object*) {}

void TF_EntryGrid2::B_ExcluiClick(ui::Object*) {}

void TF_EntryGrid2::B_SairClick(ui::Object*) {
    Close();
}

void TF_EntryGrid2::B_FiltroClick(ui::Object*) {
    Filtra(false, nullptr);
}

void TF_EntryGrid2::AplicaFiltro(const std::string& Condicao) {
    Filtra(true, &Condicao);
}

void TF_EntryGrid2::Filtra(bool oculto, const std::string* condicao) {
    if (!MainTableFiltro) MainTableFiltro = MainTable;
    if (!MainTableFiltro) return;
    db::Query& q = *MainTableFiltro;
    const std::string anterior = q.SQL.Text();

    std::string novo, criterio, ordem, extra;
    std::vector<db::Param> valores;
    {
        auto* filtro = ui::CreateForm<TF_FiltroGlobal>(&ui::application());
        LiberaFiltro libera{filtro};
        filtro->SQL_MAINTABLE = SQL_INICIAL_Filtro;
        filtro->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
        filtro->CONDICAO_EXTRA = condicao ? *condicao : ULTIMA_CONDICAO_EXTRA;
        filtro->ListFieldOrderSelect->SetCommaText(ULTIMO_ORDER_BY_Filtro);
        novo = filtro->Filtro(q, oculto);
        valores.assign(filtro->ParametersValues.begin(), filtro->ParametersValues.begin() + filtro->ParametersCount);
        criterio = filtro->MemoWhere->Text();
        ordem = filtro->ListFieldOrderSelect->CommaText();
        extra = filtro->CONDICAO_EXTRA;
    }

    // The same text (in any case) with the same values: nothing changes.
    bool mesmosValores = true;
    for (const auto& p : valores) {
        const db::Param* atual = q.GetParams().FindParam(p.Name());
        if (!atual || !atual->Bound() || atual->DataType() != p.DataType() || !(atual->Value() == p.Value()))
            mesmosValores = false;
    }
    if (mesmoTexto(novo, anterior) && mesmosValores) return;

    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    if (condicao) ULTIMA_CONDICAO_EXTRA = extra;
    CursorEspera espera;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(novo);
    for (const auto& p : valores)
        q.ParamByName(p.Name()) = p;
    q.Open();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::Column* Column) {
    if (!Column) return;
    db::Query* d = Column->View().DataSet();
    if (!d) return;
    CursorEspera espera;
    const std::string campo = NomeCampoSQL(Column->FieldName());
    // The whole text: a filtered SQL is one line.
    const std::string texto = d->SQL.Text();
    // A filter wraps the list's SQL, its own ordering included, in a subquery: only the marker
    // outside every parenthesis is this query's ordering.
    const size_t p = MarcadorOrderByExterno(texto);
    const std::string ordem = p != std::string::npos ? texto.substr(p) : std::string();
    const std::string sufixo = ordem.find("ORDER BY " + campo + " ASC /* ORDER ASC */") != std::string::npos
                                   ? " DESC /* ORDER DESC */"
                                   : " ASC /* ORDER ASC */";
    const std::string base = p != std::string::npos ? texto.substr(0, p) : "SELECT * FROM (" + texto + ") X";
    const std::vector<std::string> anterior = d->SQL.Lines();
    d->Close();
    d->SQL = base;
    d->SQL.Add(std::string(MarcadorOrderBy));
    d->SQL.Add("ORDER BY " + campo + sufixo);
    try {
        d->Open();
    } catch (...) {
        // The list goes back to the rows it showed; the error is still the clerk's to read.
        d->Close();
        d->SQL.Assign(anterior);
        try {
            d->Open();
        } catch (...) {
        }
        throw;
    }
    if (d == MainTableFiltro) ULTIMO_ORDER_BY_Filtro = campo;
}

void TF_EntryGrid2::B_PrintClick(ui::Object*) {
    const std::string titulo = "Listagem " + Caption();
    if (Grid) {
        auto listagem = std::make_unique<TF_Listagem>(nullptr);
        listagem->CriaRelatorio(Grid);
        listagem->QRLabel1->caption = titulo;
        listagem->Preview();
        return;
    }
    if (!cxGridTV && !cxGridBandTV) return;
    auto listagem = std::make_unique<TF_Listagem5>(nullptr);
    if (cxGridTV)
        listagem->CriaRelatorio(cxGridTV);
    else
        listagem->CriaRelatorio(cxGridBandTV);
    listagem->QRLabel1->caption = titulo;
    listagem->Preview();
}

void TF_EntryGrid2::AtualizaValueFields(const std::string& pChaveUnica) {
    if (!MainTable) return;
    db::Field* chave = MainTable->FindField(pChaveUnica);
    if (!chave) throw std::invalid_argument("Campo chave desconhecido: " + pChaveUnica);
    db::UpdateSql* update = MainTable->UpdateObject;
    const std::vector<std::string> modifica = update ? update->ModifySQL.Lines() : std::vector<std::string>{};
    struct Devolve {
        db::UpdateSql* update;
        const std::vector<std::string>& linhas;
        ~Devolve() {
            if (update) update->ModifySQL.Assign(linhas);
        }
    } devolve{update, modifica};

    db::Query q("Data_Base");
    // The subquery needs its alias on this server.
    q.SQL = "SELECT * FROM ( " + SQL_INICIAL_Filtro + " ) X";
    q.SQL.Add(" WHERE " + NomeCampoSQL(chave->FieldName()) + " = :pChaveUnica");
    for (int i = 0; i < q.ParamCount(); ++i) {
        db::Param& p = q.ParamAt(i);
        if (mesmoTexto(p.Name(), "pChaveUnica"))
            p.AsVariant(chave->AsVariant());
        else if (i < MainTable->ParamCount())
            copiaValor(MainTable->ParamAt(i), p);
    }
    q.Open();
    if (q.IsEmpty()) return;
    // Comments only: applying the copied row writes nothing; it only becomes the row's stored state.
    if (update) update->ModifySQL = "/* linha relida do banco: nada a gravar */";
    MainTable->Edit();
    for (int i = 0; i < q.FieldCount() && i < MainTable->FieldCount(); ++i)
        MainTable->Fields(i).AsVariant(q.Fields(i).AsVariant());
    MainTable->Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
}
