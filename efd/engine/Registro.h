#pragma once

// The declaration of one record of an EFD file: where its rows come from, how each row becomes a
// line, when it is written and what is written under each of its lines. A layout is a set of these
// and the blocks that walk them (Layout.h); the run (Execucao.h) is the one walker.

#include "platform/db/Query.h"
#include "platform/db/Variant.h"
#include "platform/text/FieldFormat.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace efd {

class Execucao;

// A value the run binds into a parameter: a run parameter, a column of a parent's current row, a
// counter, a constant.
using Valor = std::function<db::Variant(Execucao&)>;
// Whether a record (or a step) runs at all in this run.
using Condicao = std::function<bool(Execucao&)>;
// Called with the record's query closed and its parameters bound, just before it opens.
using AntesDeAbrir = std::function<void(db::Query&, Execucao&)>;
// Called on each row of a record's source after its line is written, before the records under it:
// what the line leaves for later (scratch keys the report or another record reads).
using DepoisDaLinha = std::function<void(db::Query&, Execucao&)>;

// Which rows of the source become lines.
enum class Laco {
    CadaLinha,     // every row, from the first
    PrimeiraLinha, // only the first row, when there is one
    LinhaSemTeste, // the one row of a source that always has one; no row is an error
    LinhaSeHouver, // the one row, when the source has it
};

// How a row becomes a line: every field after the leading "|" is followed by "|".
struct Campos {
    enum class Tipo {
        Formatados, // the leading columns are raw typed values, each given its named format
        Texto,      // the first `quantidade` columns are already text
        AteFim,     // every column up to, not including, the first whose text is "#FIM#"
    };
    Tipo tipo = Tipo::Texto;
    std::vector<text::FieldFormat> formatos;
    int quantidade = 0;
    // Edits by name over those fields (Layout::semCampo, Layout::campoDepois), matched against the
    // source's column names when its first line is written: the fields left out, and the columns
    // written right after a named field (in a Formatados record with their format).
    struct Inserido {
        std::string depoisDe;
        std::string coluna;
        std::optional<text::FieldFormat> formato;
    };
    std::vector<std::string> fora;
    std::vector<Inserido> inseridos;
    bool editados() const { return !fora.empty() || !inseridos.empty(); }

    static Campos formatados(std::vector<text::FieldFormat> formatos) {
        Campos c;
        c.tipo = Tipo::Formatados;
        c.quantidade = static_cast<int>(formatos.size());
        c.formatos = std::move(formatos);
        return c;
    }
    static Campos texto(int quantidade) {
        Campos c;
        c.quantidade = quantidade;
        return c;
    }
    static Campos ateFim() {
        Campos c;
        c.tipo = Tipo::AteFim;
        return c;
    }
};

struct Parametro {
    std::string nome;
    Valor valor;
};

// A source under a parent's lines read once for the month instead of once per parent row. Its one
// text, `Registro::sql` with `Registro::parametros` (bound like a top-level source: the period, the
// company group), gives every parent's rows at once in the order the walk of `pai` (the top-level
// source, Q_RegistroC100) meets them: the parent's own order first, then the source's. Its columns
// named in `chave` carry the parent row's key, which the Valor beside each gives (efd::coluna of the
// parent). Under each parent row the run writes the rows whose key is the parent's (and reads past
// them when the record's gate leaves that row out), so the text must number running items per parent
// (PARTITION BY) and keep the key unique within one walk of `pai`; it should apply the gates, not to
// read rows nobody writes. A row left unread when that walk ends fails the run ("out of step"). ParametrosExecucao::leituraPorPai reads the same text per
// parent row instead, narrowed to the rows of that row's key.
struct LeituraDoMes {
    std::string pai;
    std::vector<std::pair<std::string, Valor>> chave;
};

struct Registro {
    // REG: the record code of the lines, and the counter they count into unless `conta` says otherwise.
    std::string codigo;
    // The source's name, unique in its layout ("Q_Registro0000", "Q_RegistroK235").
    std::string fonte;
    // Every source orders its rows by a total key, so two runs give the same lines.
    std::string sql;
    Campos campos;
    Laco laco = Laco::CadaLinha;
    // Unset: always written.
    Condicao condicao;
    // Unset: every row the source gives is a line. Set: tested at each row (the row current); a row
    // it refuses is no line, nor are the lines under it.
    Condicao linha;
    std::vector<Parametro> parametros;
    AntesDeAbrir antesDeAbrir;
    DepoisDaLinha depoisDaLinha;
    // Sources written under each line of this one, in this order.
    std::vector<std::string> filhos;
    // Written for a parent row by a hook (C197 under C195) instead of from a parent's filhos: read
    // whole, as the filhos are, not through a cursor planned again at each opening.
    bool porLinhaDoPai = false;
    // Set: read once for the month and merged into the parent's walk (LeituraDoMes); `sql` and
    // `parametros` are then the month's read.
    std::optional<LeituraDoMes> doMes;
    // The counter of another record code: several sources that write one record (K235).
    std::string conta;
    // A line the run assembles instead of reading it (G110, H005): its fields after REG. When set
    // the record has no source and writes exactly one line whenever its gate lets it.
    std::function<std::vector<std::string>(Execucao&)> montada;

    // The counter the lines add to.
    const std::string& contador() const { return conta.empty() ? codigo : conta; }

    static Registro de(std::string codigo, std::string fonte, std::string sql, Campos campos,
                       Laco laco = Laco::CadaLinha) {
        Registro r;
        r.codigo = std::move(codigo);
        r.fonte = std::move(fonte);
        r.sql = std::move(sql);
        r.campos = std::move(campos);
        r.laco = laco;
        return r;
    }
};

// A step of a block: a record tree to write, or work that writes nothing (a pre-pass walking some
// sources to fill scratch keys, a check). Named steps can be replaced or dropped by a derived layout.
struct Passo {
    std::string fonte; // the top-level record written by this step
    std::string nome;  // the name of a working step
    std::function<void(Execucao&)> acao;
    Condicao condicao;

    static Passo registro(std::string fonte, Condicao condicao = {}) {
        Passo p;
        p.fonte = std::move(fonte);
        p.condicao = std::move(condicao);
        return p;
    }
    static Passo trabalho(std::string nome, std::function<void(Execucao&)> acao) {
        Passo p;
        p.nome = std::move(nome);
        p.acao = std::move(acao);
        return p;
    }
};

// The records of one block letter, written together. The block line counter starts at 0 with the
// block; the first record written is its opener (0000 before 0001 in block 0). The block ends with
// the assembled |X990|n| (n its lines with the closer) unless `fechamento` names the source of
// its closer, which then gets the line count through the run's LinhasBloco(). A block whose gate
// fails is not in the file at all: no opener, no closer, no count row, so block 9 lists none of it.
struct Bloco {
    std::string letra;
    std::vector<Passo> passos;
    std::string fechamento;
    // Unset: always written.
    Condicao condicao;
};

} // namespace efd
