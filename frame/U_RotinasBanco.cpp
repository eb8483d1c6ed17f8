#include "frame/U_RotinasBanco.h"

#include "platform/db/Error.h"
#include "platform/text/Strings.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

bool LogAuditoriaAtivo = false;

namespace {

const char* const kDatabase = "Data_Base";

// Names the callers pass are looked up in the catalogue and only what was found goes into the text,
// quoted: a name that is no table (or sequence) of the database, or no column of that table, never
// reaches the SQL, whatever it holds.
struct Relacao {
    std::string nome; // schema.table, quoted
    std::string oid;
};

std::optional<Relacao> relacaoDoCatalogo(const std::string& nome, const char* tipos) {
    try {
        db::Query q(kDatabase);
        q.SQL.Add("SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname) AS nome, c.oid::text AS oid");
        q.SQL.Add("FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace");
        q.SQL.Add("WHERE c.oid = to_regclass(:NOME) AND c.relkind::text = ANY (string_to_array(:TIPOS, ','))");
        q.ParamByName("NOME").AsString(nome);
        q.ParamByName("TIPOS").AsString(tipos);
        q.Open();
        if (q.IsEmpty()) return std::nullopt;
        return Relacao{q.Fields(0).AsString(), q.Fields(1).AsString()};
    } catch (const db::Error& e) {
        if (e.connectionLost()) throw;
        return std::nullopt; // not even a name
    }
}

// A column of the relation; a qualified column must be qualified by that same relation.
std::optional<std::string> colunaDoCatalogo(const Relacao& relacao, const std::string& nome) {
    try {
        db::Query q(kDatabase);
        q.SQL.Add("SELECT quote_ident(a.attname) FROM pg_attribute a, parse_ident(:NOME) p(partes)");
        q.SQL.Add("WHERE a.attrelid = CAST(:RELACAO AS oid) AND a.attnum > 0 AND NOT a.attisdropped");
        q.SQL.Add("AND a.attname = p.partes[cardinality(p.partes)]");
        q.SQL.Add("AND (cardinality(p.partes) = 1 OR to_regclass(array_to_string(ARRAY(SELECT quote_ident(x) FROM "
                  "unnest(trim_array(p.partes, 1)) x), '.')) = a.attrelid)");
        q.ParamByName("NOME").AsString(nome);
        q.ParamByName("RELACAO").AsString(relacao.oid);
        q.Open();
        if (q.IsEmpty()) return std::nullopt;
        return q.Fields(0).AsString();
    } catch (const db::Error& e) {
        if (e.connectionLost()) throw;
        return std::nullopt;
    }
}

[[noreturn]] void nomeInvalido(const std::string& nome) {
    throw std::invalid_argument("Nome de tabela ou coluna inválido: " + nome);
}

// Tables, views, materialised views, partitioned and foreign tables.
const char* const kTabelas = "r,v,m,p,f";

Relacao tabela(const std::string& nome) {
    if (auto r = relacaoDoCatalogo(nome, kTabelas)) return *r;
    nomeInvalido(nome);
}

std::string coluna(const Relacao& relacao, const std::string& nome) {
    if (auto c = colunaDoCatalogo(relacao, nome)) return *c;
    nomeInvalido(nome);
}

// A setting compared with a number the way a variant comparison does: Null is equal to nothing,
// a text counts by its number.
bool equalsNumber(const db::Variant& v, int n) {
    switch (v.type()) {
    case db::VarType::Null:
    case db::VarType::Blob:
    case db::VarType::DateTime:
        return false;
    case db::VarType::String: {
        const auto d = text::Decimal::parse(v.toString());
        return d && *d == text::Decimal::fromInt(n);
    }
    default:
        return v.toDecimal() == text::Decimal::fromInt(n);
    }
}

} // namespace

PermissoesUsuario LePermissoesUsuario() {
    db::Query q(kDatabase);
    q.SQL = "SELECT NVL(norda.pkg_norda.get_NO_INSERT,0) NO_INSERT, NVL(norda.pkg_norda.get_NO_UPDATE,0) NO_UPDATE, "
            "NVL(norda.pkg_norda.get_NO_DELETE,0) NO_DELETE from DUAL";
    q.Open();
    PermissoesUsuario p;
    p.NO_Insert = equalsNumber(q.FieldByName("NO_INSERT").AsVariant(), 1);
    p.NO_Update = equalsNumber(q.FieldByName("NO_UPDATE").AsVariant(), 1);
    p.NO_Delete = equalsNumber(q.FieldByName("NO_DELETE").AsVariant(), 1);
    return p;
}

void GravaLogAuditoria(std::string& Log, const std::string& Acao, const std::string& Form) {
    if (!equalsNumber(BuscaConfiguracao("ativa_log_auditoria"), 0)) return;
    if (RetornaUsuario() == "NORDA") return;
    if (!LogAuditoriaAtivo) return;

    db::Query q(kDatabase);
    q.SQL.Add("begin");
    q.SQL.Add(" begin");
    q.SQL.Add("  insert into NORDA.LOG_NORDA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)");
    q.SQL.Add("    values (USER, sysdate, :form, :action, :log ); ");
    q.SQL.Add("  commit;");
    q.SQL.Add(" EXCEPTION WHEN others THEN");
    q.SQL.Add("   null;");
    q.SQL.Add(" end;");
    q.SQL.Add("end;");
    q.ParamByName("form").AsString(Form);
    q.ParamByName("action").AsString(Acao);
    q.ParamByName("log").AsString(Log);
    q.ExecSQL();
}

std::string RetornaNomeEmpresa(double CodigoEmpresa) {
    if (CodigoEmpresa <= 0) return "<Todas>";
    db::Query q(kDatabase);
    q.SQL.Add("select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q.ParamByName("empresa").AsFloat(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return {};
    // Only a to z: the accented small letters stay as they are.
    std::string nome = q.FieldByName("NOME").AsString();
    for (auto& c : nome)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return nome;
}

std::unique_ptr<report::Picture> RetornaLogotipoEmpresa() {
    try {
        db::Query q(kDatabase);
        q.SQL.Add("SELECT LOGOTIPO FROM NORDA_FIS.EMPRESA");
        q.SQL.Add(" WHERE CODIGO_EMPRESA = NORDA.PKG_NORDA.GET_EMPRESA");
        q.Open();
        if (q.IsEmpty() || q.Fields(0).IsNull()) return nullptr;
        const std::string bytes = q.Fields(0).AsBlob().bytes;
        auto image = std::make_unique<report::Picture>(report::decodePicture(bytes, "BMP"));
        if (image->isNull()) return nullptr;
        return image;
    } catch (...) {
        // A heading without a logo is better than no report at all.
        return nullptr;
    }
}

std::string RetornaUsuario() {
    db::Query q(kDatabase);
    q.SQL.Add("select user from dual");
    q.Open();
    return q.FieldByName("USER").AsString();
}

db::Variant BuscaValorTabela(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& CondicaoExtra, const db::Variant& ValorChave) {
    const Relacao t = tabela(Tabela);
    const std::string campo = coluna(t, Campo);
    const std::string chave = coluna(t, CampoChave);
    db::Query q(kDatabase);
    q.SQL.Add("SELECT " + campo + " FROM " + t.nome + " WHERE " + chave + " = :1");
    if (!CondicaoExtra.empty()) q.SQL.Add("AND (" + CondicaoExtra + ")");
    q.ParamByName("1").AsString(ValorChave.toString());
    q.Open();
    if (q.IsEmpty()) return db::Variant::Null();
    return q.Fields(0).AsVariant();
}

db::Variant BuscaConfiguracao(const std::string& Coluna) {
    static const char* const kConfiguracao = "NORDA.CONFIG_NORDA";
    const Relacao t = tabela(kConfiguracao);
    const std::string campo = coluna(t, Coluna);
    db::Query q(kDatabase);
    q.SQL.Add("SELECT " + campo + " FROM " + t.nome);
    q.Open();
    if (q.IsEmpty()) return db::Variant::Null();
    return q.Fields(0).AsVariant();
}

db::Variant RetornaEmpresa() {
    db::Query q(kDatabase);
    q.SQL.Add("select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual");
    q.Open();
    const db::Field& f = q.FieldByName("EMPRESA");
    return db::Variant(f.IsNull() ? std::int64_t{0} : f.AsInteger());
}

double ProximoSequencial(const std::string& Sequence) {
    const std::string nome = text::Trim(Sequence);
    const auto sequencia = relacaoDoCatalogo(nome, "S");
    if (!sequencia) throw std::runtime_error("Sequence " + nome + " não existe!");
    db::Query q(kDatabase);
    q.SQL.Add("SELECT nextval(CAST(CAST(:SEQUENCIA AS oid) AS regclass)) SEQUENCIAL");
    q.ParamByName("SEQUENCIA").AsString(sequencia->oid);
    try {
        q.Open();
    } catch (const db::Error& e) {
        // The sequence is there, so the server's reason (a sequence at its maximum, a right missing) is the news.
        throw db::Error("Não foi possível obter o próximo valor da sequence " + nome + ": " + e.what(), e.sqlState());
    }
    return q.FieldByName("SEQUENCIAL").AsFloat();
}

text::DateTime RetornaDataServidor() {
    db::Query q(kDatabase);
    q.SQL.Add("SELECT SYSDATE Data FROM DUAL");
    q.Open();
    return q.FieldByName("Data").AsDateTime();
}

bool ExisteAlteracao(db::Query* Query) {
    if (Query == nullptr || !Query->Active()) return false;
    const db::DataSetState state = Query->State();
    if (state == db::DataSetState::Browse && Query->IsEmpty()) return false;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const db::Field& f = Query->Fields(i);
        const bool blob = f.DataType() == db::FieldType::Blob || f.DataType() == db::FieldType::Memo;
        if (blob) {
            if (f.BlobModified()) return true;
        } else if (state == db::DataSetState::Edit) {
            if (f.AsVariant().toString() != f.OldValue().toString()) return true;
        } else if (state == db::DataSetState::Insert) {
            if (!f.IsNull()) return true;
        }
    }
    return false;
}

std::string SubstituiTexto(const std::string& Texto, const std::string& Antigo, const std::string& Novo) {
    if (Antigo.empty()) return Texto;
    std::string out;
    out.reserve(Texto.size());
    std::size_t from = 0;
    while (true) {
        const auto at = Texto.find(Antigo, from);
        if (at == std::string::npos) break;
        out.append(Texto, from, at - from);
        out += Novo;
        from = at + Antigo.size();
    }
    out.append(Texto, from, std::string::npos);
    return out;
}

std::string JuntaLinhas(const std::string& Texto) {
    std::string out;
    std::size_t i = 0;
    while (i < Texto.size()) {
        const auto end = Texto.find_first_of("\r\n", i);
        const std::string line = Texto.substr(i, end == std::string::npos ? std::string::npos : end - i);
        out += text::Trim(line);
        out += ' ';
        if (end == std::string::npos) break;
        i = end + ((Texto[end] == '\r' && end + 1 < Texto.size() && Texto[end + 1] == '\n') ? 2 : 1);
    }
    return text::Trim(out);
}

void AtivaCriteriosSQL(db::Query& Query, const std::vector<std::string>& Criterios, bool Ativar) {
    std::string texto = Query.SQL.Text();
    for (const auto& x : Criterios) {
        const std::string ativoInicio = "/*" + x + "(I)*/", ativoFim = "/*" + x + "(F)*/";
        const std::string inativoInicio = "/*" + x + "(R)", inativoFim = x + "(R)*/";
        const std::string& s = Ativar ? inativoInicio : ativoInicio;
        const std::string& e = Ativar ? inativoFim : ativoFim;
        const std::string& s2 = Ativar ? ativoInicio : inativoInicio;
        const std::string& e2 = Ativar ? ativoFim : inativoFim;
        while (true) {
            const auto inicio = texto.find(s);
            if (inicio == std::string::npos) break;
            // The end tag that closes this block: one standing before it belongs to nothing.
            const auto fim = texto.find(e, inicio + s.size());
            if (fim == std::string::npos) break;
            std::string bloco = texto.substr(inicio, fim + e.size() - inicio);
            bloco = SubstituiTexto(bloco, s, s2);
            bloco = SubstituiTexto(bloco, e, e2);
            bloco = Ativar ? SubstituiTexto(bloco, "::", ":") : SubstituiTexto(bloco, ":", "::");
            texto = texto.substr(0, inicio) + bloco + texto.substr(fim + e.size());
        }
    }
    // Line by line as it was, so that switching back gives the very same text.
    std::vector<std::string> linhas;
    std::size_t i = 0;
    while (true) {
        const auto nl = texto.find('\n', i);
        linhas.push_back(texto.substr(i, nl == std::string::npos ? std::string::npos : nl - i));
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    if (Query.SQL.Empty() && texto.empty()) linhas.clear();
    Query.SQL.Assign(linhas);
}

std::string LeParametrosSessao() {
    db::Query q(kDatabase);
    q.SQL.Add("select * from norda.norda_session where name like '*BDE*%' order by n_value");
    q.Open();
    std::string linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas += SubstituiTexto(q.FieldByName("NAME").AsString(), "*BDE*", "");
        linhas += '=';
        linhas += q.FieldByName("C_VALUE").AsString();
        linhas += '\n';
    }
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("delete norda.norda_session where name like '*BDE*%'");
    q.ExecSQL();
    return linhas;
}

db::Variant IIf(const db::Variant& Condicao, const db::Variant& SeVerdadeiro, const db::Variant& SeFalso) {
    return Condicao.toBool() ? SeVerdadeiro : SeFalso;
}

void ExcluiClausulaIN(int Chave) {
    db::Query q(kDatabase);
    q.SQL.Add("DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave");
    q.ParamByName("Chave").AsInteger(Chave);
    q.ExecSQL();
}

void InsereClausulaIN(int Chave, const db::Variant& Dados) {
    db::Query q(kDatabase);
    q.SQL.Add("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , ");
    // The value travels as the workstation's text (decimal comma, dd/mm/yyyy); the database's own
    // conversions turn it into the column's type.
    std::string valor;
    switch (Dados.type()) {
    case db::VarType::Integer: {
        // Only the integer widths the table takes; a value that needs 64 bits is refused.
        const auto v = Dados.toInt();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            throw std::runtime_error("Tipo de dado inválido!");
        [[fallthrough]];
    }
    case db::VarType::Float:
    case db::VarType::Decimal:
        q.SQL.Add("NUMERO ) ");
        valor = "norda.texto_numero(:DADOS)";
        break;
    case db::VarType::DateTime:
        q.SQL.Add("DATA )");
        valor = "norda.texto_data(:DADOS)";
        break;
    case db::VarType::String:
        q.SQL.Add("CARACTER ) ");
        valor = ":DADOS";
        break;
    default:
        throw std::runtime_error("Tipo de dado inválido!");
    }
    q.SQL.Add("VALUES ( :CHAVE , " + valor + " )");
    q.ParamByName("CHAVE").AsInteger(Chave);
    q.ParamByName("DADOS").AsString(Dados.toString());
    q.ExecSQL();
}
