#include "categories/C_FiltroGlobal.h"

#include "frame/C_Form5.h"
#include "platform/text/PlatformText.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <cctype>
#include <set>

namespace {

bool terminaComDesc(const std::string& s) {
    return s.size() >= 5 && text::UpperCase(s.substr(s.size() - 5)) == " DESC";
}

// A quoted text literal: its quotes doubled.
std::string literal(const std::string& valor) {
    std::string out = "'";
    for (char c : valor) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// ---- reading the memo's criterion ----

enum class Tok { Nome, NomeAspas, Texto, Numero, Operador, Abre, Fecha, Virgula, Fim };

struct Token {
    Tok tipo;
    std::string texto; // as typed (a quoted literal or name without its quotes)
};

std::vector<Token> tokens(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string t;
            size_t j = i + 1;
            bool fechado = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        t += c;
                        j += 2;
                        continue;
                    }
                    fechado = true;
                    ++j;
                    break;
                }
                t += s[j++];
            }
            if (!fechado) throw ErroExpressaoFiltro(std::string("Aspas sem fechamento: ") + s.substr(i));
            out.push_back({c == '\'' ? Tok::Texto : Tok::NomeAspas, t});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '.') && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i + 1;
            while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == ','))
                ++j;
            // A number ends at a blank, an operator or a parenthesis; "1e5" or "1x" is no number.
            if (j < n && (std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                throw ErroExpressaoFiltro("Termo não permitido no critério: " + s.substr(i, j - i + 1));
            out.push_back({Tok::Numero, s.substr(i, j - i)});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i + 1;
            while (j < n &&
                   (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '$' || s[j] == '#'))
                ++j;
            out.push_back({Tok::Nome, s.substr(i, j - i)});
            i = j;
        } else if (c == '(') {
            out.push_back({Tok::Abre, "("});
            ++i;
        } else if (c == ')') {
            out.push_back({Tok::Fecha, ")"});
            ++i;
        } else if (c == ',') {
            out.push_back({Tok::Virgula, ","});
            ++i;
        } else if (c == '=' || c == '<' || c == '>') {
            std::string op(1, c);
            if (i + 1 < n && ((c == '<' && (s[i + 1] == '>' || s[i + 1] == '=')) || (c == '>' && s[i + 1] == '=')))
                op += s[i + 1];
            out.push_back({Tok::Operador, op});
            i += op.size();
        } else {
            // ";", comments, "||", "::", "*" and every other sign.
            throw ErroExpressaoFiltro("Termo não permitido no critério: " + s.substr(i, 2 < n - i ? 2 : n - i));
        }
    }
    out.push_back({Tok::Fim, {}});
    return out;
}

bool palavra(const Token& t, const char* p) {
    return t.tipo == Tok::Nome && text::UpperCase(t.texto) == p;
}

// expressão := termo { OR termo }; termo := fator { AND fator }; fator := "(" expressão ")" |
// comparação; comparação := operando ( op operando | LIKE operando | BETWEEN operando AND operando );
// operando := campo | literal.
class Leitor {
public:
    Leitor(const std::string& texto, db::Query& tabela, ValoresFiltro& valores)
        : t_(tokens(texto)), tabela_(tabela), valores_(valores) {}

    std::string Le() {
        std::string sql = expressao();
        if (atual().tipo != Tok::Fim) recusa();
        return sql;
    }

private:
    struct Operando {
        std::string sql;
        db::Field* campo = nullptr;
        bool textoLiteral = false;
        std::string valor; // a literal's value, bound when its place is known
        Tok tipo = Tok::Fim;
    };

    const Token& atual() const { return t_[pos_]; }
    [[noreturn]] void recusa() const {
        if (atual().tipo == Tok::Fim) throw ErroExpressaoFiltro("Critério incompleto.");
        const Token& t = atual();
        const std::string mostrado = t.tipo == Tok::Texto       ? literal(t.texto)
                                     : t.tipo == Tok::NomeAspas ? NomeCampoSQL(t.texto)
                                                                : t.texto;
        throw ErroExpressaoFiltro("Termo não permitido no critério: " + mostrado);
    }

    std::string expressao() {
        std::string sql = termo();
        while (palavra(atual(), "OR")) {
            ++pos_;
            sql += " OR " + termo();
        }
        return sql;
    }

    std::string termo() {
        std::string sql = fator();
        while (palavra(atual(), "AND")) {
            ++pos_;
            sql += " AND " + fator();
        }
        return sql;
    }

    std::string fator() {
        if (atual().tipo == Tok::Abre) {
            ++pos_;
            std::string sql = expressao();
            if (atual().tipo != Tok::Fecha) recusa();
            ++pos_;
            return "( " + sql + " )";
        }
        return comparacao();
    }

    std::string comparacao() {
        Operando a = operando();
        if (atual().tipo == Tok::Operador) {
            const std::string op = atual().texto;
            ++pos_;
            Operando b = operando();
            return valor(a) + " " + op + " " + valor(b);
        }
        if (palavra(atual(), "LIKE")) {
            ++pos_;
            Operando b = operando();
            // A backslash is a character, as on the host's database; "%" and "_" stay wildcards.
            return comoTexto(a) + " like " + comoTexto(b) + " ESCAPE ''";
        }
        if (palavra(atual(), "BETWEEN")) {
            ++pos_;
            Operando b = operando();
            if (!palavra(atual(), "AND")) recusa();
            ++pos_;
            Operando c = operando();
            return valor(a) + " BETWEEN " + valor(b) + " AND " + valor(c);
        }
        recusa();
    }

    Operando operando() {
        const Token t = atual();
        Operando o;
        o.tipo = t.tipo;
        if (t.tipo == Tok::Texto || t.tipo == Tok::Numero) {
            ++pos_;
            o.valor = t.texto;
            return o;
        }
        if (palavra(t, "TO_DATE")) {
            // TO_DATE('dd/mm/yyyy', 'DD-MM-YYYY'), as the date button writes it.
            const size_t inicio = pos_;
            if (t_[pos_ + 1].tipo == Tok::Abre && t_[pos_ + 2].tipo == Tok::Texto &&
                t_[pos_ + 3].tipo == Tok::Virgula && t_[pos_ + 4].tipo == Tok::Texto &&
                t_[pos_ + 4].texto == "DD-MM-YYYY" && t_[pos_ + 5].tipo == Tok::Fecha) {
                const auto data = LeDataFiltro(t_[pos_ + 2].texto);
                if (!data) {
                    pos_ = inicio + 2;
                    recusa();
                }
                pos_ += 6;
                o.sql = valores_.Data(*data);
                return o;
            }
            recusa();
        }
        if (t.tipo == Tok::Nome || t.tipo == Tok::NomeAspas) {
            // Only the list's own fields; keywords, functions and other tables' columns are refused.
            db::Field* f = tabela_.FindField(t.texto);
            if (!f || (t.tipo == Tok::Nome && t_[pos_ + 1].tipo == Tok::Abre)) recusa();
            ++pos_;
            o.campo = f;
            o.sql = NomeCampoSQL(f->FieldName());
            return o;
        }
        recusa();
    }

    // A literal bound as its own kind: a quoted text as text, a number as a number.
    std::string valor(Operando& o) {
        if (!o.sql.empty()) return o.sql;
        if (o.tipo == Tok::Texto)
            o.sql = valores_.Valor(TipoFiltro::Texto, o.valor);
        else
            o.sql = valores_.Valor(TipoFiltro::Numero, o.valor);
        return o.sql;
    }

    // Both sides of a like are texts: a field of another kind is read as its text.
    std::string comoTexto(Operando& o) {
        if (o.campo) return TipoFiltroDe(*o.campo) == TipoFiltro::Texto ? o.sql : "CAST(" + o.sql + " AS TEXT)";
        if (o.tipo == Tok::Texto || o.tipo == Tok::Numero) {
            if (o.sql.empty()) o.sql = valores_.Valor(TipoFiltro::Texto, o.valor);
            return o.sql;
        }
        return "CAST(" + o.sql + " AS TEXT)";
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    db::Query& tabela_;
    ValoresFiltro& valores_;
};

// The parameter names of an SQL text.
std::vector<std::string> nomesDosParametros(const std::string& sql) {
    db::Query q;
    q.SQL = sql;
    std::vector<std::string> nomes;
    for (int i = 0; i < q.ParamCount(); ++i)
        nomes.push_back(q.ParamAt(i).Name());
    return nomes;
}

} // namespace

std::string TraduzCriterioFiltro(const std::string& criterio, db::Query& tabela, ValoresFiltro& valores) {
    return Leitor(criterio, tabela, valores).Le();
}

TF_FiltroGlobal::TF_FiltroGlobal(ui::Component* owner) : ui::Form(owner, "F_FiltroGlobal") {
    SetCaption("Filtro");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::FormPosition::ScreenCenter);
    SetFont(ui::Font{"MS Sans Serif", 8});
    SetClientWidth(520);
    SetClientHeight(330);

    {
        const BarraFerramentas5 barra = MontaBarraFerramentas5(this, false);
        Panel_ToolBar = barra.Panel_ToolBar;
        Panel_TopToolBar = barra.Panel_TopToolBar;
        ToolBar1 = barra.ToolBar1;
        Bevel_Panel = barra.Bevel_Panel;
    }
    B_OK = new ui::SpeedButton(ToolBar1, "B_OK", "&OK");
    B_Cancela = new ui::SpeedButton(ToolBar1, "B_Cancela", "&Cancela");
    B_OK->SetFlat(true);
    B_Cancela->SetFlat(true);

    PageControl1 = new ui::PageControl(this, "PageControl1");
    PageControl1->SetAlign(ui::Align::Client);
    TabSheet1 = new ui::TabSheet(PageControl1, "TabSheet1", "Critério de Seleção");
    TabSheet2 = new ui::TabSheet(PageControl1, "TabSheet2", "Classificação");

    Label1 = new ui::Label(TabSheet1, "Label1", "Campos disponíveis");
    Label1->SetBounds(8, 6, 120, 13);
    ListFieldWhere = new ui::ListBox(TabSheet1, "ListFieldWhere");
    ListFieldWhere->SetBounds(8, 22, 150, 230);
    Label2 = new ui::Label(TabSheet1, "Label2", "Critério");
    Label2->SetBounds(168, 6, 60, 13);
    MemoWhere = new ui::Memo(TabSheet1, "MemoWhere");
    MemoWhere->SetBounds(168, 22, 336, 110);
    MemoWhere->SetWordWrap(true);
    SpeedButton1 = new ui::SpeedButton(TabSheet1, "SpeedButton1", "&Limpar");
    SpeedButton1->SetBounds(168, 136, 70, 22);
    SpeedButton2 = new ui::SpeedButton(TabSheet1, "SpeedButton2", "&Restaurar");
    SpeedButton2->SetBounds(242, 136, 70, 22);

    GroupBox1 = new ui::GroupBox(TabSheet1, "GroupBox1", "Operadores");
    GroupBox1->SetBounds(168, 162, 336, 90);
    struct Botao {
        ui::SpeedButton*& b;
        const char* nome;
        const char* texto;
        const char* dica;
    };
    const Botao botoes[] = {
        {B_Igual, "B_Igual", "=", "Igual"},
        {B_Diferente, "B_Diferente", "<>", "Diferente"},
        {B_Menor, "B_Menor", "<", "Menor"},
        {B_Maior, "B_Maior", ">", "Maior"},
        {B_MenorIgual, "B_MenorIgual", "<=", "Menor ou Igual"},
        {B_MaiorIgual, "B_MaiorIgual", ">=", "Maior ou Igual"},
        {B_E, "B_E", "E", ""},
        {B_Iniciado, "B_Iniciado", "Iniciado por", ""},
        {B_Contendo, "B_Contendo", "Contendo", ""},
        {B_Finalizado, "B_Finalizado", "Finalizado por", ""},
        {B_Periodo, "B_Periodo", "Período", ""},
        {B_OU, "B_OU", "OU", ""},
        {B_AbreParenteses, "B_AbreParenteses", "(", "Abre Parênteses"},
        {B_FechaParenteses, "B_FechaParenteses", ")", "Fecha Parênteses"},
    };
    int x = 8, y = 18;
    for (const Botao& d : botoes) {
        d.b = new ui::SpeedButton(GroupBox1, d.nome, d.texto, d.dica);
        const int largura = std::string_view(d.texto).size() > 3 ? 76 : 36;
        if (x + largura > 330) {
            x = 8;
            y += 24;
        }
        d.b->SetBounds(x, y, largura, 22);
        x += largura + 4;
    }

    Label3 = new ui::Label(TabSheet2, "Label3", "Campos disponíveis");
    Label3->SetBounds(8, 6, 120, 13);
    ListFieldOrder = new ui::ListBox(TabSheet2, "ListFieldOrder");
    ListFieldOrder->SetBounds(8, 22, 190, 230);
    Label4 = new ui::Label(TabSheet2, "Label4", "Classificar por");
    Label4->SetBounds(314, 6, 120, 13);
    ListFieldOrderSelect = new ui::ListBox(TabSheet2, "ListFieldOrderSelect");
    ListFieldOrderSelect->SetBounds(314, 22, 190, 230);
    B_adiciona = new ui::SpeedButton(TabSheet2, "B_adiciona", "&Adiciona >>");
    B_adiciona->SetBounds(206, 80, 100, 24);
    B_Remove = new ui::SpeedButton(TabSheet2, "B_Remove", "<< &Remove");
    B_Remove->SetBounds(206, 110, 100, 24);
    ckDesc = new ui::CheckBox(TabSheet2, "ckDesc", "Decrescente");
    ckDesc->SetBounds(206, 150, 100, 17);
    PageControl1->SetActivePage(TabSheet1);

    Query1.Name = "Query1";

    B_OK->OnClick = [this](ui::Object* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::Object* s) { B_CancelaClick(s); };
    SpeedButton1->OnClick = [this](ui::Object* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](ui::Object* s) { SpeedButton2Click(s); };
    B_Periodo->OnClick = [this](ui::Object* s) { B_PeriodoClick(s); };
    B_adiciona->OnClick = [this](ui::Object* s) { B_adicionaClick(s); };
    B_Remove->OnClick = [this](ui::Object* s) { B_RemoveClick(s); };
    ListFieldOrder->OnDblClick = [this](ui::Object* s) { B_adicionaClick(s); };
    ListFieldOrderSelect->OnDblClick = [this](ui::Object* s) { B_RemoveClick(s); };
    const std::pair<ui::SpeedButton*, std::pair<const char*, const char*>> comparacoes[] = {
        {B_Igual, {"Valor igual a", "="}},
        {B_Diferente, {"Diferente de", "<>"}},
        {B_Menor, {"Menor que", "<"}},
        {B_Maior, {"Maior que", ">"}},
        {B_MenorIgual, {"Menor ou igual a", "<="}},
        {B_MaiorIgual, {"Maior ou igual a", ">="}},
    };
    for (const auto& [b, c] : comparacoes) {
        const std::string titulo = c.first, operador = c.second;
        b->OnClick = [this, titulo, operador](ui::Object*) { Acrescenta(Expressao(titulo, operador)); };
    }
    B_Iniciado->OnClick = [this](ui::Object*) { Acrescenta(ExpressaoLike(1)); };
    B_Contendo->OnClick = [this](ui::Object*) { Acrescenta(ExpressaoLike(2)); };
    B_Finalizado->OnClick = [this](ui::Object*) { Acrescenta(ExpressaoLike(3)); };
    B_E->OnClick = [this](ui::Object*) { Acrescenta(" AND "); };
    B_OU->OnClick = [this](ui::Object*) { Acrescenta(" OR "); };
    B_AbreParenteses->OnClick = [this](ui::Object*) { Acrescenta(" ( "); };
    B_FechaParenteses->OnClick = [this](ui::Object*) { Acrescenta(" ) "); };
}

void TF_FiltroGlobal::Acrescenta(const std::string& texto) {
    if (!texto.empty()) MemoWhere->SetText(MemoWhere->Text() + texto);
}

db::Field* TF_FiltroGlobal::CampoSelecionado() const {
    const int i = ListFieldWhere->ItemIndex();
    if (i < 0 || !MTable) return nullptr;
    return MTable->FindField(ListFieldWhere->Item(i));
}

std::string TF_FiltroGlobal::Formata(const std::string& valor) {
    db::Field* campo = CampoSelecionado();
    switch (campo ? TipoFiltroDe(*campo) : TipoFiltro::Numero) {
    case TipoFiltro::Texto:
        return literal(valor);
    case TipoFiltro::Data: {
        const auto data = LeDataFiltro(valor);
        if (!data) {
            ui::dialogs().MessageDlg(MsgFiltroDataInvalida, ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
        return "TO_DATE('" + text::dateToStr(*data) + "', 'DD-MM-YYYY')";
    }
    case TipoFiltro::Numero:
        break;
    }
    return valor;
}

std::string TF_FiltroGlobal::Expressao(const std::string& titulo, const std::string& operador) {
    const std::string valor = ui::dialogs().InputBox(titulo, "", "");
    db::Field* campo = CampoSelecionado();
    if (!campo) {
        ui::dialogs().MessageDlg(MsgFiltroSemCampo, ui::MsgDlgType::Error, ui::mbOK);
        return {};
    }
    if (valor.empty()) return {};
    return " " + NomeCampoSQL(campo->FieldName()) + " " + text::Trim(operador) + " " + Formata(valor);
}

std::string TF_FiltroGlobal::ExpressaoLike(int opcao) {
    db::Field* campo = CampoSelecionado();
    if (!campo) throw std::runtime_error(MsgFiltroNenhumCampo);
    const char* titulo = opcao == 1 ? "Iniciado por" : opcao == 2 ? "Contendo" : "Finalizado por";
    const std::string valor = text::Trim(ui::dialogs().InputBox(titulo, "", ""));
    if (valor.empty()) return {};
    const std::string padrao = opcao == 1 ? valor + "%" : opcao == 2 ? "%" + valor + "%" : "%" + valor;
    return " " + NomeCampoSQL(campo->FieldName()) + " like " + literal(padrao);
}

void TF_FiltroGlobal::B_PeriodoClick(ui::Object*) {
    db::Field* campo = CampoSelecionado();
    if (!campo) {
        ui::dialogs().MessageDlg(MsgFiltroSemCampo, ui::MsgDlgType::Error, ui::mbOK);
        return;
    }
    const std::string inicial = Formata(ui::dialogs().InputBox("Valor Inicial", "", ""));
    const std::string final = Formata(ui::dialogs().InputBox("Valor Final", "", ""));
    MemoWhere->SetText(MemoWhere->Text() + " " + NomeCampoSQL(campo->FieldName()) + " BETWEEN " + inicial + " AND " +
                       final);
}

void TF_FiltroGlobal::SpeedButton1Click(ui::Object*) {
    MemoWhere->Clear();
}

void TF_FiltroGlobal::SpeedButton2Click(ui::Object*) {
    MemoWhere->SetText(StrWhere);
}

void TF_FiltroGlobal::B_adicionaClick(ui::Object*) {
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0) return;
    const std::string nome = ListFieldOrder->Item(i);
    ListFieldOrderSelect->AddItem(ckDesc->Checked() ? nome + " desc" : nome);
    ListFieldOrder->DeleteItem(i);
}

void TF_FiltroGlobal::B_RemoveClick(ui::Object*) {
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0) return;
    std::string nome = ListFieldOrderSelect->Item(i);
    if (terminaComDesc(nome)) nome.resize(nome.size() - 5);
    ListFieldOrder->AddItem(nome);
    ListFieldOrderSelect->DeleteItem(i);
}

std::string TF_FiltroGlobal::TextoOrdenacao() const {
    std::string texto = text::Trim(ListFieldOrderSelect->CommaText());
    for (;;) {
        const std::string alto = text::UpperCase(texto);
        const size_t p = alto.find(" DESC\"");
        if (p == std::string::npos) break;
        texto = texto.substr(0, p) + "\"" + texto.substr(p, 5) + texto.substr(p + 6);
    }
    return texto;
}

void TF_FiltroGlobal::ConfereOrdenacao() const {
    for (std::string item : ListFieldOrderSelect->Items()) {
        if (terminaComDesc(item)) item.resize(item.size() - 5);
        if (!MTable || !MTable->FindField(item))
            throw ErroExpressaoFiltro("Coluna de classificação desconhecida: " + item);
    }
}

std::string TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto) {
    MTable = &MainTable;
    // The values of the initial SQL's own parameters; the previous criterion's are left behind.
    ParametersValues.clear();
    const auto iniciais = nomesDosParametros(SQL_MAINTABLE);
    for (int i = 0; i < MainTable.ParamCount(); ++i) {
        const db::Param& p = MainTable.ParamAt(i);
        for (const auto& nome : iniciais)
            if (text::UpperCase(nome) == text::UpperCase(p.Name())) ParametersValues.push_back(p);
    }
    ParametersCount = static_cast<int>(ParametersValues.size());

    const std::vector<std::string> campos = MainTable.FieldNames();
    ListFieldWhere->SetItems(campos);
    std::set<std::string> escolhidos;
    for (const auto& item : ListFieldOrderSelect->Items())
        escolhidos.insert(text::UpperCase(item));
    ListFieldOrder->ClearItems();
    for (const auto& nome : campos)
        if (!escolhidos.count(text::UpperCase(nome)) && !escolhidos.count(text::UpperCase(nome + " desc")))
            ListFieldOrder->AddItem(nome);
    StrWhere = MemoWhere->Text();

    if (Oculto) {
        B_OKClick(B_OK);
        return ResultCommand;
    }
    if (ShowModal() == ui::mrOk) return ResultCommand;
    return MainTable.SQL.Text();
}

void TF_FiltroGlobal::B_OKClick(ui::Object*) {
    const std::string memo = text::Trim(MemoWhere->Text());
    const std::string extra = text::Trim(CONDICAO_EXTRA);
    const std::string base = "SELECT * FROM ( " + SQL_MAINTABLE + ") X";

    // Only the initial SQL's parameters stay as they were; the criterion's values come after them.
    std::vector<db::Param> valores(ParametersValues.begin(), ParametersValues.begin() + ParametersCount);
    ValoresFiltro novos(nomesDosParametros(SQL_MAINTABLE));

    std::string condicao, ordem, teste;
    try {
        const std::string criterio = memo.empty() ? std::string() : TraduzCriterioFiltro(memo, *MTable, novos);
        if (!criterio.empty() && !extra.empty())
            condicao = "(" + criterio + ") AND (" + CONDICAO_EXTRA + ")";
        else if (!criterio.empty())
            condicao = "(" + criterio + ")";
        else if (!extra.empty())
            condicao = "(" + CONDICAO_EXTRA + ")";
        ConfereOrdenacao();
        if (ListFieldOrderSelect->Count() > 0) ordem = std::string(MarcadorOrderBy) + " order by " + TextoOrdenacao();

        teste = base + (condicao.empty() ? " where 1 = 0" : " where " + condicao + " and 1 = 0") + ordem;
        Query1.Close();
        Query1.SQL.Clear();
        Query1.SQL.Add(teste);
        for (const auto& p : valores)
            if (db::Param* alvo = Query1.GetParams().FindParam(p.Name())) *alvo = p;
        for (const auto& p : novos.valores)
            Query1.ParamByName(p.Name()) = p;
        Query1.Open();
        Query1.Close();
    } catch (const std::exception& e) {
        Query1.Close();
        ui::dialogs().MessageDlg(std::string(MsgFiltroErro) + e.what(), ui::MsgDlgType::Error, ui::mbOK);
        ui::Abort();
    }

    ResultCommand = base + (condicao.empty() ? std::string() : " where " + condicao) + ordem;
    for (auto& p : novos.valores)
        valores.push_back(std::move(p));
    ParametersValues = std::move(valores);
    ParametersCount = static_cast<int>(ParametersValues.size());
    SetModalResult(ui::mrOk);
}

void TF_FiltroGlobal::B_CancelaClick(ui::Object*) {
    SetModalResult(ui::mrCancel);
}
