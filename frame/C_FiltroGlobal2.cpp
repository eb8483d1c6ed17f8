#include "frame/C_FiltroGlobal2.h"

#include "frame/C_Form5.h"
#include "platform/text/PlatformText.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <cctype>

namespace {

int ultimaLinhaCom(const std::vector<std::string>& linhas, std::string_view marcador) {
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas[static_cast<size_t>(i)].find(marcador) != std::string::npos) return i;
    return -1;
}

using Tipo = TipoFiltro;

struct Operador {
    const char* palavra;
    const char* sql;
};
constexpr Operador Operadores[] = {
    {"IGUAL", "="},       {"DIFERENTE", "<>"},   {"MAIOR", ">"},       {"MAIOR IGUAL", ">="},
    {"MENOR", "<"},       {"MENOR IGUAL", "<="}, {"INICIADO", "LIKE"}, {"FINALIZADO", "LIKE"},
    {"CONTENDO", "LIKE"}, {"ENTRE", "BETWEEN"},  {"NULO", "IS NULL"},  {"DENTRO", "IN"},
};

// One literal of a DENTRO list: a number as typed, or a quoted text with its quotes undone.
struct ItemLista {
    std::string texto;
    bool entreAspas;
};

std::vector<ItemLista> itensDaLista(std::string_view lista) {
    std::vector<ItemLista> itens;
    size_t i = 0;
    const size_t n = lista.size();
    auto pulaBrancos = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(lista[i])))
            ++i;
    };
    for (;;) {
        pulaBrancos();
        if (i >= n) throw ErroCriterioFiltro("lista vazia ou item vazio");
        ItemLista item{{}, false};
        if (lista[i] == '\'') {
            item.entreAspas = true;
            ++i;
            for (;;) {
                if (i >= n) throw ErroCriterioFiltro("texto sem a aspa final");
                if (lista[i] == '\'') {
                    if (i + 1 < n && lista[i + 1] == '\'') {
                        item.texto += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.texto += lista[i++];
            }
        } else {
            while (i < n && lista[i] != ',')
                item.texto += lista[i++];
            item.texto = text::Trim(item.texto);
            if (item.texto.empty() || !text::Decimal::parse(item.texto) || item.texto.find(' ') != std::string::npos)
                throw ErroCriterioFiltro("item que não é número nem texto entre aspas");
        }
        itens.push_back(std::move(item));
        pulaBrancos();
        if (i >= n) break;
        if (lista[i] != ',') throw ErroCriterioFiltro("itens sem vírgula entre eles");
        ++i;
    }
    return itens;
}

class Montagem {
public:
    Montagem(db::Query& tabela, const std::vector<std::string>& reservados) : valores_(reservados), tabela_(tabela) {}

    std::string valor(Tipo tipo, const std::string& texto) { return valores_.Valor(tipo, texto); }

    std::string lista(Tipo tipo, const std::string& texto) {
        std::string saida = "(";
        bool primeiro = true;
        for (const auto& item : itensDaLista(texto)) {
            if (!primeiro) saida += ", ";
            primeiro = false;
            if (tipo == Tipo::Data && !LeDataFiltro(item.texto))
                throw ErroCriterioFiltro("data da lista: " + item.texto);
            saida += valor(tipo, item.texto);
        }
        return saida + ")";
    }

    void linha(const CriterioFiltro& c, bool primeira) {
        std::string conector;
        if (!primeira) {
            const std::string palavra = text::UpperCase(text::Trim(c.conector));
            if (palavra == "E")
                conector = "AND";
            else if (palavra == "OU")
                conector = "OR";
            else
                throw ErroCriterioFiltro("conector: " + c.conector);
        }
        const std::string palavra = text::UpperCase(text::Trim(c.operador));
        const auto* op = std::find_if(std::begin(Operadores), std::end(Operadores),
                                      [&](const Operador& o) { return palavra == o.palavra; });
        if (op == std::end(Operadores)) throw ErroCriterioFiltro("operador: " + c.operador);
        // Only the main query's own fields go into the text.
        const std::string nome = text::Trim(c.campo);
        db::Field* campo = nome.empty() ? nullptr : tabela_.FindField(nome);
        if (!campo) throw ErroCriterioFiltro("campo: " + c.campo);
        const Tipo tipo = TipoFiltroDe(*campo);

        std::string valorSql;
        if (palavra == "DENTRO") {
            valorSql = lista(tipo, text::Trim(c.valor1));
        } else if (palavra != "NULO") {
            std::string v = text::Trim(c.valor1);
            if (palavra == "INICIADO")
                v = v + "%";
            else if (palavra == "FINALIZADO")
                v = "%" + v;
            else if (palavra == "CONTENDO")
                v = "%" + v + "%";
            valorSql = valor(tipo, v);
            if (palavra == "ENTRE") valorSql += " AND " + valor(tipo, text::Trim(c.valor2));
        }
        if (primeira) {
            selecao.linhas.emplace_back(MarcadorWhere);
            selecao.linhas.emplace_back("WHERE ");
        }
        // The host's database has no LIKE escape: a backslash the clerk types is a backslash.
        if (std::string_view(op->sql) == "LIKE") valorSql += " ESCAPE ''";
        selecao.linhas.push_back(conector + "  " + NomeCampoSQL(campo->FieldName()) + " " + op->sql + " " + valorSql);
    }

    SelecaoFiltro selecao;
    ValoresFiltro valores_;

private:
    db::Query& tabela_;
};

} // namespace

const std::vector<std::string>& OperadoresFiltro() {
    static const std::vector<std::string> palavras = [] {
        std::vector<std::string> v;
        for (const auto& o : Operadores)
            v.emplace_back(o.palavra);
        std::sort(v.begin(), v.end());
        return v;
    }();
    return palavras;
}

SelecaoFiltro MontaSelecaoFiltro(const std::vector<CriterioFiltro>& criterios, db::Query& tabela,
                                 const std::vector<std::string>& reservados) {
    Montagem m(tabela, reservados);
    for (size_t i = 0; i < criterios.size(); ++i)
        m.linha(criterios[i], i == 0);
    m.selecao.valores = std::move(m.valores_.valores);
    return std::move(m.selecao);
}

void PreparaQueryCriterios(db::Query& query, db::UpdateSql& update) {
    query.SQL = SqlCriterios;
    update.ModifySQL = "/* inserido para permitir alterar */";
    update.InsertSQL = "/* inserido para permitir inserir */";
    update.DeleteSQL = "/* inserido para permitir excluir */";
    query.CachedUpdates = true;
    query.UpdateObject = &update;
}

namespace {

// The family's tool-bar strip, with the buttons' size of the window.
void barraDeFerramentas(ui::Form* form, ui::Panel*& painel, ui::Panel*& topo, ui::ToolBar*& barra, ui::Bevel*& bevel,
                        int larguraBotao, int alturaBotao) {
    const BarraFerramentas5 b = MontaBarraFerramentas5(form, false);
    painel = b.Panel_ToolBar;
    topo = b.Panel_TopToolBar;
    barra = b.ToolBar1;
    bevel = b.Bevel_Panel;
    barra->SetButtonWidth(larguraBotao);
    barra->SetButtonHeight(alturaBotao);
}

} // namespace

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::Component* owner) : ui::Form(owner, "F_FiltroGlobal2") {
    SetCaption("Filtro");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    SetClientWidth(600);
    SetClientHeight(330);

    barraDeFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 70, 26);
    B_OK = new ui::SpeedButton(ToolBar1, "B_OK", "&OK");
    B_Cancela = new ui::SpeedButton(ToolBar1, "B_Cancela", "&Cancela");
    B_OK->SetFlat(true);
    B_Cancela->SetFlat(true);

    Panel2 = new ui::Panel(this, "Panel2");
    Panel2->SetAlign(ui::Align::Top);
    Panel2->SetHeight(44);
    Label1 = new ui::Label(Panel2, "Label1", "Critério de Seleção");
    ui::Font negrito{"MS Sans Serif", 8};
    negrito.bold = true;
    Label1->SetFont(negrito);
    Label1->SetBounds(8, 4, 120, 13);
    Label2 = new ui::Label(Panel2, "Label2", "Campo");
    Label2->SetBounds(60, 26, 60, 13);
    Label3 = new ui::Label(Panel2, "Label3", "Operador");
    Label3->SetBounds(230, 26, 60, 13);
    Label4 = new ui::Label(Panel2, "Label4", "Valor");
    Label4->SetBounds(350, 26, 60, 13);
    DBNavigator1 = new ui::Panel(Panel2, "DBNavigator1");
    DBNavigator1->SetBounds(520, 2, 72, 24);
    DBNavigator1->SetBevelOuter(ui::BevelCut::None);
    DBNavigator1_Insere = new ui::SpeedButton(DBNavigator1, "DBNavigator1_Insere", "+", "Inserir critério");
    DBNavigator1_Insere->SetBounds(0, 0, 34, 24);
    DBNavigator1_Exclui = new ui::SpeedButton(DBNavigator1, "DBNavigator1_Exclui", "-", "Excluir critério");
    DBNavigator1_Exclui->SetBounds(36, 0, 34, 24);

    PreparaQueryCriterios(Q_Criterio, Upd_Criterio);
    Q_Criterio.Name = "Q_Criterio";
    QryTeste.Name = "QryTeste";
    DS_Criterio.SetDataSet(&Q_Criterio);

    DBCtrlGrid1 = new ui::DBCtrlGrid(this, "DBCtrlGrid1");
    DBCtrlGrid1->SetOrientation(ui::DBCtrlGrid::Orientation::Vertical);
    DBCtrlGrid1->SetRowCount(8);
    DBCtrlGrid1->SetPanelSize(580, 30);
    DBCtrlGrid1->SetAlign(ui::Align::Client);
    DBCtrlGrid1->OnCreatePanel = [this](ui::DBCtrlGrid&, ui::Panel* painel, int linha) { montaPainel(painel, linha); };
    DBCtrlGrid1->OnPaintPanel = [this](ui::DBCtrlGrid&, int) { AjustaValores(); };
    DBCtrlGrid1->SetDataSource(&DS_Criterio);

    ui::on(Q_Criterio.AfterInsert, this, &TF_FiltroGlobal2::Q_CriterioAfterInsert);
    ui::on(B_OK->OnClick, this, &TF_FiltroGlobal2::B_OK1Click);
    ui::on(B_Cancela->OnClick, this, &TF_FiltroGlobal2::B_Cancela1Click);
    ui::on(DBNavigator1_Insere->OnClick, this, [this](ui::Object*) {
        SetActiveControl(nullptr);
        if (Q_Criterio.State() != db::DataSetState::Browse) Q_Criterio.Post();
        Q_Criterio.Append();
        if (ui::ComboBox* campo = DBComboBox1()) campo->SetFocus();
    });
    // Deletes without a question, as the navigator of this dialog does.
    ui::on(DBNavigator1_Exclui->OnClick, this, [this](ui::Object*) {
        if (Q_Criterio.State() == db::DataSetState::Insert) {
            Q_Criterio.Cancel();
        } else if (!Q_Criterio.IsEmpty()) {
            if (Q_Criterio.State() == db::DataSetState::Edit) Q_Criterio.Post();
            Q_Criterio.Delete();
        }
        AjustaValores();
    });
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

void TF_FiltroGlobal2::montaPainel(ui::Panel* painel, int linha) {
    if (linha == 0) paineis_.clear();
    // The first panel's boxes carry the dialog's names, the others a suffix.
    auto nome = [linha](const char* n) { return linha == 0 ? std::string(n) : n + ("_" + std::to_string(linha + 1)); };
    auto combo = [&](const char* n, int x, int largura, const std::vector<std::string>& itens) {
        auto* c = new ui::ComboBox(painel, nome(n));
        c->SetStyle(ui::ComboStyle::DropDownList);
        c->SetItems(itens);
        c->SetBounds(x, 4, largura, 21);
        return c;
    };
    PainelCriterio p{};
    p.conector = combo("DBComboBox3", 8, 46, {"E", "OU"});
    p.campo = combo("DBComboBox1", 60, 164, campos_);
    p.operador = combo("DBComboBox2", 230, 114, OperadoresFiltro());
    p.valor1 = new ui::Edit(painel, nome("DBEdit1"));
    p.valor1->SetBounds(350, 4, 110, 21);
    p.valor2 = new ui::Edit(painel, nome("DBEdit2"));
    p.valor2->SetBounds(464, 4, 110, 21);
    DBCtrlGrid1->Bind(linha, p.conector, "CONECTOR");
    DBCtrlGrid1->Bind(linha, p.campo, "CAMPO");
    DBCtrlGrid1->Bind(linha, p.operador, "OPERADOR");
    DBCtrlGrid1->Bind(linha, p.valor1, "VALOR1");
    DBCtrlGrid1->Bind(linha, p.valor2, "VALOR2");
    // The grid writes the chosen operator first; then the values follow it.
    auto grava = p.operador->OnChange;
    ui::on(p.operador->OnChange, this, [this, grava](ui::Object* s) {
        if (grava) grava(s);
        DBComboBox2Change(s);
    });
    ui::on(p.valor1->OnClick, this, &TF_FiltroGlobal2::DBEdit1Click);
    ui::on(p.valor2->OnClick, this, &TF_FiltroGlobal2::DBEdit2Click);
    ui::on(p.valor2->OnDblClick, this, &TF_FiltroGlobal2::DBEdit2Click);
    ui::on(p.valor2->OnEnter, this, &TF_FiltroGlobal2::DBEdit2Click);
    paineis_.push_back(p);
}

const TF_FiltroGlobal2::PainelCriterio* TF_FiltroGlobal2::painelAtual() const {
    const int i = DBCtrlGrid1->PanelIndex();
    return i >= 0 && i < DBCtrlGrid1->PanelCount() && i < static_cast<int>(paineis_.size())
               ? &paineis_[static_cast<size_t>(i)]
               : nullptr;
}

ui::ComboBox* TF_FiltroGlobal2::DBComboBox3() const {
    const auto* p = painelAtual();
    return p ? p->conector : nullptr;
}
ui::ComboBox* TF_FiltroGlobal2::DBComboBox1() const {
    const auto* p = painelAtual();
    return p ? p->campo : nullptr;
}
ui::ComboBox* TF_FiltroGlobal2::DBComboBox2() const {
    const auto* p = painelAtual();
    return p ? p->operador : nullptr;
}
ui::Edit* TF_FiltroGlobal2::DBEdit1() const {
    const auto* p = painelAtual();
    return p ? p->valor1 : nullptr;
}
ui::Edit* TF_FiltroGlobal2::DBEdit2() const {
    const auto* p = painelAtual();
    return p ? p->valor2 : nullptr;
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::Query& DataSet) {
    DataSet.FieldByName("CONECTOR").AsString("E");
    DataSet.FieldByName("OPERADOR").AsString("IGUAL");
    const ui::ComboBox* campo = DBComboBox1();
    if (!campo || campo->ItemIndex() < 0) DataSet.FieldByName("CAMPO").AsString(CampoDefault);
    AjustaValores();
}

void TF_FiltroGlobal2::AjustaValores() {
    if (!Q_Criterio.Active()) return;
    db::Field* operador = Q_Criterio.FindField("OPERADOR");
    const int n = std::min<int>(DBCtrlGrid1->PanelCount(), std::min<int>(static_cast<int>(paineis_.size()),
                                                                         Q_Criterio.RecordCount()));
    int coluna = 0;
    while (coluna < Q_Criterio.FieldCount() && &Q_Criterio.Fields(coluna) != operador)
        ++coluna;
    for (int i = 0; i < n; ++i) {
        const std::string op = text::Trim(Q_Criterio.CellText(i, coluna));
        const PainelCriterio& p = paineis_[static_cast<size_t>(i)];
        p.valor1->SetReadOnly(op == "NULO");
        p.valor2->SetReadOnly(op != "ENTRE");
        // A locked box says so under the mouse.
        p.valor1->SetCursor(op == "NULO" ? ui::Cursor::No : ui::Cursor::IBeam);
        p.valor2->SetCursor(op != "ENTRE" ? ui::Cursor::No : ui::Cursor::IBeam);
    }
}

void TF_FiltroGlobal2::DBEdit1Click(ui::Object*) {
    AjustaValores();
}

void TF_FiltroGlobal2::DBEdit2Click(ui::Object*) {
    AjustaValores();
}

void TF_FiltroGlobal2::DBComboBox2Change(ui::Object*) {
    if (Q_Criterio.Active() && !Q_Criterio.IsEmpty()) {
        const std::string op = text::Trim(Q_Criterio.FieldByName("OPERADOR").AsString());
        if (Q_Criterio.State() == db::DataSetState::Browse) Q_Criterio.Edit();
        if (op == "NULO") Q_Criterio.FieldByName("VALOR1").AsVariant(db::Variant::Null());
        if (op != "ENTRE") Q_Criterio.FieldByName("VALOR2").AsVariant(db::Variant::Null());
    }
    AjustaValores();
}

void TF_FiltroGlobal2::B_OK1Click(ui::Object*) {
    // The box being typed in commits first.
    SetActiveControl(nullptr);
    if (Q_Criterio.Active() && Q_Criterio.State() != db::DataSetState::Browse) Q_Criterio.Post();
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click(ui::Object*) {
    SetModalResult(ui::mrCancel);
}

std::vector<CriterioFiltro> TF_FiltroGlobal2::criterios() {
    std::vector<CriterioFiltro> linhas;
    if (!Q_Criterio.Active()) return linhas;
    Q_Criterio.DisableControls();
    Q_Criterio.First();
    while (!Q_Criterio.Eof()) {
        linhas.push_back({Q_Criterio.FieldByName("CONECTOR").AsString(), Q_Criterio.FieldByName("CAMPO").AsString(),
                          Q_Criterio.FieldByName("OPERADOR").AsString(), Q_Criterio.FieldByName("VALOR1").AsString(),
                          Q_Criterio.FieldByName("VALOR2").AsString()});
        Q_Criterio.Next();
    }
    Q_Criterio.First();
    Q_Criterio.EnableControls();
    return linhas;
}

bool TF_FiltroGlobal2::TestaFiltro(db::Query& Query) {
    try {
        Query.Open();
    } catch (const std::exception&) {
        return false;
    }
    Query.Close();
    return true;
}

void TF_FiltroGlobal2::Filtro(db::Query& MTable) {
    campos_ = MTable.FieldNames();
    // The panels are built again with the query's fields in their field lists.
    DBCtrlGrid1->SetDataSource(&DS_Criterio);
    CampoDefault = MTable.FieldCount() > 0 ? MTable.Fields(0).FieldName() : std::string();
    ParametersValues.clear();
    for (int i = 0; i < MTable.ParamCount(); ++i)
        ParametersValues.push_back(MTable.ParamAt(i));

    std::vector<std::string> trabalho = MTable.SQL.Lines();
    std::vector<std::string> cauda;
    if (!Q_Criterio.Active()) Q_Criterio.Open();
    Q_Criterio.First();
    AjustaValores();
    OK = false;
    struct Limpa {
        std::vector<db::Param>& v;
        ~Limpa() { v.clear(); }
    } limpa{ParametersValues};

    if (ShowModal() != ui::mrOk) return;

    if (const int o = ultimaLinhaCom(trabalho, MarcadorOrderBy); o >= 0) {
        cauda.assign(trabalho.begin() + o, trabalho.end());
        trabalho.resize(static_cast<size_t>(o));
    }
    if (const int w = ultimaLinhaCom(trabalho, MarcadorWhere); w >= 0) trabalho.resize(static_cast<size_t>(w));

    const auto linhas = criterios();
    // The parameters of the query without its old selection keep their names.
    std::vector<std::string> reservados;
    {
        db::Query texto;
        texto.SQL.Assign(trabalho);
        for (const auto& l : cauda)
            texto.SQL.Add(l);
        for (int i = 0; i < texto.ParamCount(); ++i)
            reservados.push_back(texto.ParamAt(i).Name());
    }
    SelecaoFiltro selecao;
    try {
        selecao = MontaSelecaoFiltro(linhas, MTable, reservados);
    } catch (const ErroDataFiltro&) {
        ui::dialogs().MessageDlg(MsgDataInvalida, ui::MsgDlgType::Error, ui::mbOK);
        return;
    } catch (const ErroCriterioFiltro&) {
        ui::dialogs().MessageDlg(MsgErroCriterio, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    trabalho.insert(trabalho.end(), selecao.linhas.begin(), selecao.linhas.end());

    auto vincula = [&](db::Query& q) {
        for (const auto& p : ParametersValues)
            if (p.Bound())
                if (db::Param* alvo = q.GetParams().FindParam(p.Name())) *alvo = p;
        for (const auto& p : selecao.valores)
            q.ParamByName(p.Name()) = p;
    };

    QryTeste.Close();
    QryTeste.SQL.Assign(trabalho);
    QryTeste.SQL.Add(linhas.empty() ? "WHERE 1 = 0" : "AND 1 = 0");
    vincula(QryTeste);
    if (!TestaFiltro(QryTeste)) {
        ui::dialogs().MessageDlg(MsgErroCriterio, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }

    trabalho.insert(trabalho.end(), cauda.begin(), cauda.end());
    const std::vector<std::string> anterior = MTable.SQL.Lines();
    const bool estavaAberta = MTable.Active();
    MTable.Close();
    MTable.SQL.Assign(trabalho);
    vincula(MTable);
    try {
        MTable.Open();
    } catch (...) {
        // The check cannot catch every failure (the server may skip a condition it knows is
        // false): the list goes back to its previous selection and the error goes on to the clerk.
        MTable.Close();
        MTable.SQL.Assign(anterior);
        for (const auto& p : ParametersValues)
            if (p.Bound())
                if (db::Param* alvo = MTable.GetParams().FindParam(p.Name())) *alvo = p;
        if (estavaAberta) MTable.Open();
        throw;
    }
    OK = true;
}

TFilter5::TFilter5(ui::Component* owner, std::string_view name) : ui::Form(owner, name.empty() ? "F_Filter5" : name) {
    SetCaption("Filter5");
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    KeyPreview = true;
    barraDeFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel, 67, 25);
    SpeedButton2 = new ui::SpeedButton(ToolBar1, "SpeedButton2", "&OK");
    SpeedButton1 = new ui::SpeedButton(ToolBar1, "SpeedButton1", "&Cancela");
    SpeedButton2->SetFlat(true);
    SpeedButton1->SetFlat(true);
    ui::on(SpeedButton2->OnClick, this, &TFilter5::SpeedButton2Click);
    ui::on(SpeedButton1->OnClick, this, &TFilter5::SpeedButton1Click);
    ui::on(OnKeyPress, this, &TFilter5::FormKeyPress);
}

void TFilter5::SpeedButton2Click(ui::Object*) {
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
}

void TFilter5::SpeedButton1Click(ui::Object*) {
    SetActiveControl(nullptr);
    SetModalResult(ui::mrCancel);
}

void TFilter5::FormKeyPress(ui::Object*, char32_t& Key) {
    if (!ActiveControl()) return;
    try {
        TeclaEnter(*this, Key, false);
    } catch (const std::exception&) {
        // A focus move that fails leaves the focus where it was.
    }
}
