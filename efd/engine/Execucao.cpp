#include "efd/engine/Execucao.h"

#include "frame/InscricaoParticipante.h"
#include "platform/db/FieldValue.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace efd {

namespace {

// A row of a record source as the line writer reads it: each column's value formatted as the
// record declares, with what could break the line turned into blanks.
class LinhaFormatada : public FonteLinha {
public:
    LinhaFormatada(const Registro& r, db::Query& q) : r_(r), q_(q) {}
    std::string TextoColuna(int i) const override {
        if (i >= q_.FieldCount())
            throw std::out_of_range(r_.fonte + ": the record " + r_.codigo + " needs column " + std::to_string(i + 1) +
                                    " and its source has " + std::to_string(q_.FieldCount()));
        const auto valor = db::ToFieldValue(q_.Fields(i).AsVariant());
        if (r_.campos.tipo == Campos::Tipo::Formatados) {
            try {
                return LimpaValor(r_.campos.formatos.at(static_cast<std::size_t>(i)).format(valor));
            } catch (const std::invalid_argument& e) {
                throw std::invalid_argument(r_.fonte + ", field " + std::to_string(i + 1) + " of " + r_.codigo + " (" +
                                            q_.Fields(i).FieldName() + "): " + e.what());
            }
        }
        return LimpaValor(text::textOf(valor));
    }

private:
    const Registro& r_;
    db::Query& q_;
};

// A row written through a record's field edits: the columns of `plano`, in its order.
class LinhaEditada : public FonteLinha {
public:
    LinhaEditada(const Registro& r, db::Query& q, const std::vector<Execucao::CampoDoPlano>& plano)
        : r_(r), q_(q), plano_(plano) {}
    std::string TextoColuna(int i) const override {
        const auto& campo = plano_.at(static_cast<std::size_t>(i));
        const auto valor = db::ToFieldValue(q_.Fields(campo.indice).AsVariant());
        if (!campo.formato) return LimpaValor(text::textOf(valor));
        try {
            return LimpaValor(campo.formato->format(valor));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(r_.fonte + ", field " + std::to_string(i + 1) + " of " + r_.codigo + " (" +
                                        q_.Fields(campo.indice).FieldName() + "): " + e.what());
        }
    }

private:
    const Registro& r_;
    db::Query& q_;
    const std::vector<Execucao::CampoDoPlano>& plano_;
};

std::string minusculas(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class LinhaMontada : public FonteLinha {
public:
    explicit LinhaMontada(const std::vector<std::string>& campos) : campos_(campos) {}
    std::string TextoColuna(int i) const override { return LimpaValor(campos_.at(static_cast<std::size_t>(i))); }

private:
    const std::vector<std::string>& campos_;
};

} // namespace

void IncluiClausulaIN(db::Database& banco, int chave, const db::Variant& caracter, const db::Variant& numero) {
    frame::IncluiClausulaIN(banco, chave, caracter, numero);
}

std::function<void(const std::string&, db::Query&)> Execucao::AoAbrir;

Execucao::Execucao(const Layout& layout, db::Database& banco, ParametrosExecucao parametros)
    : layout_(layout), banco_(banco), parametros_(std::move(parametros)) {}

Execucao::~Execucao() = default;

db::Variant Execucao::Opcao(const std::string& nome) const {
    auto it = parametros_.opcoes.find(nome);
    return it == parametros_.opcoes.end() ? db::Variant() : it->second;
}

db::Query& Execucao::Fonte(const std::string& fonte) {
    auto& q = fontes_[fonte];
    if (!q) {
        q = std::make_unique<db::Query>(banco_);
        q->Name = fonte;
        // Forward only: memory does not grow with the month. A source written under another's lines
        // holds one parent row's rows and is read whole: as a prepared statement it is planned once
        // for the run, where a cursor is planned again at each of its thousands of openings. One read
        // for the month holds every parent's rows: forward only again.
        const bool doBloco9 = fonte == "Q_Registro9001" || fonte == "Q_Registro9900";
        const bool lidaDoMes = !doBloco9 && doMes(layout_.registro(fonte));
        // A reading at the run's start fills tables and gives one row: it runs whole, not through a
        // cursor.
        const bool inicial = std::find(layout_.leiturasIniciais.begin(), layout_.leiturasIniciais.end(), fonte) !=
                             layout_.leiturasIniciais.end();
        q->UniDirectional = !inicial && (lidaDoMes || !layout_.ehFilho(fonte));
        // The layout's fragments go into the text here, in whichever read: a name it has none of
        // fails the run before the query is made.
        q->SQL.SetText(layout_.expande(fonte == "Q_Registro9001"   ? layout_.sql9001
                                       : fonte == "Q_Registro9900" ? layout_.sql9900
                                                                   : textoDe(layout_.registro(fonte))));
    }
    return *q;
}

namespace {

// The parameter of a per-parent read of a month's source that takes the key's i-th value.
std::string parametroDaChave(std::size_t i) {
    return "chave_do_pai_" + std::to_string(i + 1);
}

} // namespace

std::string Execucao::textoDe(const Registro& r) const {
    if (!r.doMes || doMes(r)) return r.sql;
    // Per parent row: the month's rows of that row's key, in the month's order.
    std::string texto = "SELECT d.* FROM (" + r.sql + ") d WHERE ";
    for (std::size_t i = 0; i < r.doMes->chave.size(); ++i)
        texto += (i ? " AND d." : "d.") + r.doMes->chave[i].first + " IS NOT DISTINCT FROM :" + parametroDaChave(i);
    return texto;
}

std::vector<std::pair<std::string, db::Variant>> Execucao::ligacoesDe(const Registro& r) {
    std::vector<std::pair<std::string, db::Variant>> ligacoes;
    for (const auto& p : r.parametros)
        ligacoes.emplace_back(p.nome, p.valor(*this));
    if (r.doMes && !doMes(r))
        for (std::size_t i = 0; i < r.doMes->chave.size(); ++i)
            ligacoes.emplace_back(parametroDaChave(i), r.doMes->chave[i].second(*this));
    return ligacoes;
}

db::Query& Execucao::Abre(const std::string& fonte) {
    if (layout_.tem(fonte) && doMes(layout_.registro(fonte)))
        throw std::logic_error(fonte + " is read for the month: only the walk of " +
                               layout_.registro(fonte).doMes->pai + " opens it");
    db::Query& q = Fonte(fonte);
    const Registro* r = layout_.tem(fonte) ? &layout_.registro(fonte) : nullptr;
    const auto valores = r ? ligacoesDe(*r) : std::vector<std::pair<std::string, db::Variant>>{};
    // Opened by TemLinhas and not walked since, with the same values: its rows from the first are
    // the ones a new opening would give (the run reads one snapshot), so the month's source is not
    // read twice (C100 after C001's test).
    if (auto it = intactas_.find(fonte); it != intactas_.end()) {
        const bool mesmas = it->second == valores && q.Active();
        intactas_.erase(it);
        if (mesmas) return q;
    }
    q.Close();
    if (r) {
        for (const auto& [nome, valor] : valores)
            q.ParamByName(nome).AsVariant(valor);
        if (r->antesDeAbrir) r->antesDeAbrir(q, *this);
    }
    if (AoAbrir) AoAbrir(fonte, q);
    q.Open();
    return q;
}

void Execucao::Escreve(const std::string& fonte) {
    const Registro& r = layout_.registro(fonte);
    if (r.condicao && !r.condicao(*this)) {
        if (doMes(r)) pulaDoMes(r);
        return;
    }
    if (r.montada) {
        EscreveLinha(r.codigo, r.montada(*this), r.contador());
        escreveFilhos(r);
        return;
    }
    if (doMes(r)) {
        // The parent row's rows; "first row only" writes the first of them and passes the others.
        bool algumaLinha = false;
        percorreDoMes(r, [&](db::Query& q, bool primeira) {
            algumaLinha = true;
            if (primeira || r.laco == Laco::CadaLinha) escreveLinhas(r, q);
        });
        if (!algumaLinha && r.laco == Laco::LinhaSemTeste)
            throw std::runtime_error(fonte + ": the record " + r.codigo + " has no row to write");
        return;
    }
    db::Query& q = Abre(fonte);
    switch (r.laco) {
    case Laco::CadaLinha:
        for (q.First(); !q.Eof(); q.Next())
            escreveLinhas(r, q);
        break;
    case Laco::LinhaSemTeste:
        if (q.Eof()) throw std::runtime_error(fonte + ": the record " + r.codigo + " has no row to write");
        [[fallthrough]];
    case Laco::PrimeiraLinha:
    case Laco::LinhaSeHouver:
        if (!q.Eof()) escreveLinhas(r, q);
        break;
    }
    fimDaVolta(fonte);
}

// The line of the current row, what it leaves for later and the records under it.
void Execucao::escreveLinhas(const Registro& r, db::Query& q) {
    if (r.linha && !r.linha(*this)) {
        // The month's reads under it read past the refused row's rows.
        for (const auto& filho : r.filhos)
            if (const Registro& f = layout_.registro(filho); doMes(f)) pulaDoMes(f);
        return;
    }
    escreveLinhaDe(r, q);
    if (r.depoisDaLinha) r.depoisDaLinha(q, *this);
    escreveFilhos(r);
}

void Execucao::ligaDoMes(const Registro& r, db::Query& q) {
    for (const auto& [nome, valor] : ligacoesDe(r))
        q.ParamByName(nome).AsVariant(valor);
    if (AoAbrir) AoAbrir(r.fonte, q);
    q.Open();
}

db::Query& Execucao::abreDoMes(const Registro& r) {
    db::Query& q = Fonte(r.fonte);
    if (q.Active()) return q;
    ligaDoMes(r, q);
    doMesAbertas_[r.doMes->pai].push_back(r.fonte);
    // The rows of the parent rows its gate left out before this opening.
    if (auto it = adiadas_.find(r.fonte); it != adiadas_.end()) {
        for (const auto& chave : it->second)
            for (; !q.Eof() && daChave(r, q, chave); q.Next()) {
            }
        adiadas_.erase(it);
    }
    return q;
}

std::vector<db::Variant> Execucao::chaveAtual(const Registro& r) {
    std::vector<db::Variant> chave;
    for (const auto& [_, valor] : r.doMes->chave)
        chave.push_back(valor(*this));
    return chave;
}

bool Execucao::daChave(const Registro& r, db::Query& q, const std::vector<db::Variant>& chave) const {
    for (std::size_t i = 0; i < chave.size(); ++i)
        if (!(q.FieldByName(r.doMes->chave[i].first).AsVariant() == chave[i])) return false;
    return true;
}

void Execucao::PercorreMes(const std::string& fonte, const std::function<void(db::Query&)>& cadaLinha) {
    const Registro& r = layout_.registro(fonte);
    if (!doMes(r)) throw std::logic_error(fonte + " is not read for the month in this run");
    db::Query& q = Fonte(fonte);
    if (q.Active()) throw std::logic_error(fonte + " is being read in the walk of " + r.doMes->pai);
    ligaDoMes(r, q);
    for (; !q.Eof(); q.Next())
        cadaLinha(q);
    q.Close();
}

void Execucao::percorreDoMes(const Registro& r, const std::function<void(db::Query&, bool)>& cadaLinha) {
    db::Query& q = abreDoMes(r);
    const std::vector<db::Variant> chave = chaveAtual(r);
    for (bool primeira = true; !q.Eof() && daChave(r, q, chave); primeira = false, q.Next())
        cadaLinha(q, primeira);
}

void Execucao::pulaDoMes(const Registro& r) {
    const bool comFilhosDoMes = std::any_of(r.filhos.begin(), r.filhos.end(),
                                            [&](const std::string& f) { return doMes(layout_.registro(f)); });
    // Not open yet and nothing under it read for the month: its opening reads past these rows, so
    // a source no parent row asks for is not read at all.
    if (!Fonte(r.fonte).Active() && !comFilhosDoMes) {
        adiadas_[r.fonte].push_back(chaveAtual(r));
        return;
    }
    percorreDoMes(r, [&](db::Query&, bool) {
        for (const auto& filho : r.filhos)
            if (const Registro& f = layout_.registro(filho); doMes(f)) pulaDoMes(f);
    });
}

void Execucao::fimDaVolta(const std::string& fonte) {
    // What the gates left out in this walk is not the next walk's.
    std::erase_if(adiadas_, [&](const auto& a) { return layout_.registro(a.first).doMes->pai == fonte; });
    auto it = doMesAbertas_.find(fonte);
    if (it == doMesAbertas_.end()) return;
    const std::vector<std::string> abertas = std::move(it->second);
    doMesAbertas_.erase(it);
    for (const auto& aberta : abertas) {
        db::Query& q = Fonte(aberta);
        if (!q.Eof()) {
            std::string chave;
            for (const auto& [coluna, _] : layout_.registro(aberta).doMes->chave)
                chave += (chave.empty() ? "" : ", ") + coluna + " " + q.FieldByName(coluna).AsVariant().toString();
            throw std::runtime_error(aberta + " is out of step with " + fonte + ": its row of " + chave +
                                     " has no parent row that took it (the month's read must follow the parent's "
                                     "order and gates)");
        }
        q.Close();
    }
}

void Execucao::escreveFilhos(const Registro& r) {
    for (const auto& filho : r.filhos)
        Escreve(filho);
}

void Execucao::Percorre(const std::string& fonte, const std::function<void(db::Query&)>& cadaLinha) {
    if (const Registro* r = layout_.tem(fonte) ? &layout_.registro(fonte) : nullptr; r && doMes(*r)) {
        percorreDoMes(*r, [&](db::Query& q, bool) { cadaLinha(q); });
        return;
    }
    db::Query& q = Abre(fonte);
    for (q.First(); !q.Eof(); q.Next())
        cadaLinha(q);
    fimDaVolta(fonte);
}

bool Execucao::TemLinhas(const std::string& fonte) {
    db::Query& q = Abre(fonte);
    // A source its own hook binds is opened again at its next use.
    if (layout_.tem(fonte) && !layout_.registro(fonte).antesDeAbrir)
        intactas_[fonte] = ligacoesDe(layout_.registro(fonte));
    return !q.Eof();
}

db::Variant Execucao::Coluna(const std::string& fonte, const std::string& nome) {
    db::Query& q = Fonte(fonte);
    if (!q.Active() || q.Eof()) throw std::runtime_error(fonte + " has no current row to read " + nome + " from");
    return q.FieldByName(nome).AsVariant();
}

const std::vector<Execucao::CampoDoPlano>& Execucao::planoDe(const Registro& r, db::Query& q) {
    if (auto it = planos_.find(r.fonte); it != planos_.end()) return it->second;
    const auto indiceDe = [&](const std::string& nome) {
        for (int i = 0; i < q.FieldCount(); ++i)
            if (minusculas(q.Fields(i).FieldName()) == minusculas(nome)) return i;
        throw std::out_of_range(r.fonte + ": the record " + r.codigo + " names the column " + nome +
                                ", which its source has not");
    };
    std::vector<CampoDoPlano> plano;
    const Campos& c = r.campos;
    const int quantidade = c.tipo == Campos::Tipo::AteFim ? q.FieldCount() : c.quantidade;
    for (int i = 0; i < quantidade; ++i) {
        if (i >= q.FieldCount())
            throw std::out_of_range(r.fonte + ": the record " + r.codigo + " needs column " + std::to_string(i + 1) +
                                    " and its source has " + std::to_string(q.FieldCount()));
        if (c.tipo == Campos::Tipo::AteFim && q.Fields(i).AsVariant().toString() == "#FIM#") break;
        plano.push_back({i, c.tipo == Campos::Tipo::Formatados ? std::optional(c.formatos.at(static_cast<std::size_t>(i)))
                                                               : std::nullopt});
    }
    const auto posicao = [&](const std::string& nome) {
        const int indice = indiceDe(nome);
        for (std::size_t p = 0; p < plano.size(); ++p)
            if (plano[p].indice == indice) return p;
        throw std::out_of_range(r.fonte + ": the column " + nome + " is not a field of the record " + r.codigo);
    };
    for (const auto& nome : c.fora)
        plano.erase(plano.begin() + static_cast<std::ptrdiff_t>(posicao(nome)));
    for (const auto& novo : c.inseridos)
        plano.insert(plano.begin() + static_cast<std::ptrdiff_t>(posicao(novo.depoisDe) + 1),
                     CampoDoPlano{indiceDe(novo.coluna), novo.formato});
    return planos_[r.fonte] = std::move(plano);
}

void Execucao::escreveLinhaDe(const Registro& r, db::Query& q) {
    if (r.campos.editados()) {
        const auto& plano = planoDe(r, q);
        GravaLinhaArquivo(LinhaEditada(r, q, plano), static_cast<int>(plano.size()), "|", arquivo_, 1);
        conta(r.contador());
        return;
    }
    const int quantidade = r.campos.tipo == Campos::Tipo::AteFim ? 0 : r.campos.quantidade;
    GravaLinhaArquivo(LinhaFormatada(r, q), quantidade, "|", arquivo_, 1);
    conta(r.contador());
}

void Execucao::EscreveLinha(const std::string& codigo, const std::vector<std::string>& campos,
                            const std::string& contador) {
    std::vector<std::string> linha{codigo};
    linha.insert(linha.end(), campos.begin(), campos.end());
    GravaLinhaArquivo(LinhaMontada(linha), static_cast<int>(linha.size()), "|", arquivo_, 1);
    conta(contador.empty() ? codigo : contador);
}

void Execucao::conta(const std::string& contador) {
    ++contadores_[contador];
    ++linhasBloco_;
    ++linhasArquivo_;
}

std::int64_t Execucao::Contador(const std::string& codigo) const {
    auto it = contadores_.find(codigo);
    return it == contadores_.end() ? 0 : it->second;
}

void Execucao::LimpaChave(int chave) {
    db::Query q(banco_);
    q.SQL.Add("DELETE FROM norda.clausula_in WHERE chave = :chave");
    q.ParamByName("chave").AsInteger(chave);
    q.ExecSQL();
}

void Execucao::executaPasso(const Passo& p) {
    if (p.condicao && !p.condicao(*this)) return;
    if (!p.fonte.empty())
        Escreve(p.fonte);
    else if (p.acao)
        p.acao(*this);
}

void Execucao::escreveBloco(const Bloco& b) {
    if (b.condicao && !b.condicao(*this)) return;
    linhasBloco_ = 0;
    for (const auto& p : b.passos)
        executaPasso(p);
    if (!b.fechamento.empty()) {
        Escreve(b.fechamento);
        return;
    }
    // The closer counts itself; it is the block's last line and no line of the block after it.
    const std::string codigo = b.letra + "990";
    const int linhas = linhasBloco_ + 1;
    EscreveLinha(codigo, {std::to_string(linhas)});
}

void Execucao::gravaContagens() {
    // One statement for every record type that wrote lines; a type without lines has no row.
    db::Query q(banco_);
    q.SQL.Add("INSERT INTO norda.clausula_in (chave, caracter, numero) VALUES");
    int n = 0;
    for (const auto& [codigo, linhas] : contadores_) {
        if (linhas <= 0) continue;
        q.SQL.Add(std::string(n ? ", " : "  ") + "(2, :reg" + std::to_string(n) + ", :qtd" + std::to_string(n) + ")");
        ++n;
    }
    if (n == 0) return;
    int i = 0;
    for (const auto& [codigo, linhas] : contadores_) {
        if (linhas <= 0) continue;
        q.ParamByName("reg" + std::to_string(i)).AsString(codigo);
        q.ParamByName("qtd" + std::to_string(i)).AsLargeInt(linhas);
        ++i;
    }
    q.ExecSQL();
}

void Execucao::escreveBloco9() {
    linhasBloco_ = 0;
    Registro r9001;
    r9001.codigo = "9001";
    r9001.fonte = "Q_Registro9001";
    r9001.campos = Campos::texto(2);
    db::Query& abertura = Abre(r9001.fonte);
    if (abertura.Eof()) throw std::runtime_error("Q_Registro9001 has no row to write");
    escreveLinhaDe(r9001, abertura);

    gravaContagens();

    Registro r9900;
    r9900.codigo = "9900";
    r9900.fonte = "Q_Registro9900";
    r9900.campos = Campos::texto(3);
    db::Query& tabela = Abre(r9900.fonte);
    int m = 0;
    for (tabela.First(); !tabela.Eof(); tabela.Next()) {
        escreveLinhaDe(r9900, tabela);
        ++m;
    }
    EscreveLinha("9900", {"9900", std::to_string(m + 3)});
    EscreveLinha("9900", {"9990", "1"});
    EscreveLinha("9900", {"9999", "1"});
    // 9990 and 9999 count themselves; neither has a count row.
    const int linhas9 = linhasBloco_ + 2;
    GravaLinhaArquivo(LinhaMontada({"9990", std::to_string(linhas9)}), 2, "|", arquivo_, 1);
    ++linhasArquivo_;
    GravaLinhaArquivo(LinhaMontada({"9999", std::to_string(linhasArquivo_ + 1)}), 2, "|", arquivo_, 1);
    ++linhasArquivo_;
}

void Execucao::fechaFontes() {
    doMesAbertas_.clear();
    adiadas_.clear();
    intactas_.clear();
    for (auto& [_, q] : fontes_)
        q->Close();
}

void Execucao::Executa() {
    contadores_.clear();
    numeros_.clear();
    planos_.clear();
    adiadas_.clear();
    doMesAbertas_.clear();
    intactas_.clear();
    linhasBloco_ = 0;
    linhasArquivo_ = 0;
    // Inside a transaction of the caller's the run reads in it and leaves its end to the caller.
    const bool propria = !banco_.InTransaction();
    // Any failure rolls the run back, so its reads need no savepoint of their own.
    if (propria) banco_.StartRepeatableReadTransactionUnguarded();
    try {
        // Each statement of a run is planned and run once, in well under the seconds compiling the
        // larger ones to machine code (JIT) takes: the run's statements are not compiled. A month's
        // rows are sorted and grouped in memory, not on disk.
        banco_.Execute("SET LOCAL jit = off");
        banco_.Execute("SET LOCAL work_mem = '32MB'");
        // The month's work tables are read again by every record: in the session's own buffers
        // (8 MB unless raised) a large month's are read back from their files at each pass.
        banco_.Execute(kBuffersTemporarios);
        arquivo_.Rewrite(parametros_.caminho);
        for (const auto& fonte : layout_.leiturasIniciais)
            Abre(fonte).Close();
        for (int chave : layout_.chavesLimpas)
            LimpaChave(chave);
        for (const auto& p : layout_.preparacao)
            executaPasso(p);
        for (const auto& b : layout_.blocos)
            escreveBloco(b);
        escreveBloco9();
        fechaFontes();
        // The file must be on the disk before the run's work is committed: a full disk shows only
        // at the last writes and the sync, and then nothing of the run may stay.
        arquivo_.FinishFile();
        if (propria) banco_.Commit();
        // Puts the file in place.
        arquivo_.CloseFile();
    } catch (...) {
        arquivo_.Discard();
        try {
            fechaFontes();
        } catch (...) {
        }
        if (propria) {
            try {
                banco_.Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

Valor empresa() {
    return [](Execucao& e) { return db::Variant(e.Parametros().codigoEmpresa); };
}

Valor apuracao() {
    return [](Execucao& e) { return db::Variant(e.Parametros().idApuracao); };
}

Valor dataInicial() {
    return [](Execucao& e) { return db::Variant(e.Parametros().dataInicial); };
}

Valor dataFinal() {
    return [](Execucao& e) { return db::Variant(e.Parametros().dataFinal); };
}

Valor codVer() {
    return [](Execucao& e) { return db::Variant(e.layout().codVer()); };
}

Valor opcao(std::string nome) {
    return [nome = std::move(nome)](Execucao& e) { return e.Opcao(nome); };
}

Valor constante(db::Variant v) {
    return [v = std::move(v)](Execucao&) { return v; };
}

Valor coluna(std::string fonte, std::string nome) {
    return [fonte = std::move(fonte), nome = std::move(nome)](Execucao& e) { return e.Coluna(fonte, nome); };
}

Valor indicador(Condicao c) {
    return [c = std::move(c)](Execucao& e) { return db::Variant(c(e) ? 1 : 0); };
}

} // namespace efd
