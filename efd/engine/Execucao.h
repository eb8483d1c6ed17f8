#pragma once

// One run of an EFD layout: the file, the counters, the scratch keys, the record tree walker and
// block 9. Every layout and every exporter form runs through here.
//
// The run reads in one repeatable-read transaction (a source read twice sees the same rows) and
// writes into a new file beside the target, which takes the target's place only after block 9 is
// closed and the transaction committed. Any failure rolls the transaction back and drops the new
// file: the target keeps what it had.

#include "efd/engine/Layout.h"
#include "frame/U_RotinasTexto.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/text/PlatformText.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace efd {

struct ParametrosExecucao {
    int codigoEmpresa = 0;
    int idApuracao = 0;
    text::DateTime dataInicial{};
    text::DateTime dataFinal{};
    std::string caminho;
    // What the form's options give the sources ("codigo_finalidade", ...), by name.
    std::map<std::string, db::Variant> opcoes;
    // Reads every source under a parent's lines once per parent row, the sources read for the
    // month too (Registro::doMes: their text narrowed to the parent row's key): the two reads must
    // give the same file.
    bool leituraPorPai = false;
};

// Raises the session's buffers for temporary tables, for the run's transaction, so that a large
// month's work tables stay in memory. A session that has used a temporary table already keeps the
// size it has (the server fixes it then).
inline constexpr const char* kBuffersTemporarios =
    "DO $$ BEGIN PERFORM set_config('temp_buffers', '128MB', true);"
    " EXCEPTION WHEN invalid_parameter_value THEN NULL; END $$";

class Execucao {
public:
    // The layout must outlive the run.
    Execucao(const Layout& layout, db::Database& banco, ParametrosExecucao parametros);
    Execucao(Layout&&, db::Database&, ParametrosExecucao) = delete;
    ~Execucao();
    Execucao(const Execucao&) = delete;
    Execucao& operator=(const Execucao&) = delete;

    // The whole file: keys, preparation, every block, block 9. Raises what failed; the target is
    // then as it was before.
    void Executa();

    const ParametrosExecucao& Parametros() const { return parametros_; }
    const Layout& layout() const { return layout_; }
    db::Database& Banco() { return banco_; }
    // An option of the form; Null when the form gave none of that name.
    db::Variant Opcao(const std::string& nome) const;

    // The query of a source, made at its first use and kept for the run.
    db::Query& Fonte(const std::string& fonte);
    // Closes the source, binds its parameters, runs its hook and opens it. Not for a source read
    // for the month, which only its parent's walk opens.
    db::Query& Abre(const std::string& fonte);
    // Writes a record (when its gate lets it) with the records under each of its lines.
    void Escreve(const std::string& fonte);
    // Walks every row of a source without writing (pre-passes); of a source read for the month, the
    // rows of the current parent row.
    void Percorre(const std::string& fonte, const std::function<void(db::Query&)>& cadaLinha);
    // Whether the source is read for the month in this run (Registro::doMes).
    bool LidaDoMes(const std::string& fonte) const { return layout_.tem(fonte) && doMes(layout_.registro(fonte)); }
    // Walks every row of a source read for the month, whatever its parent row, in a reading of its
    // own (a pre-pass that needs the rows, not their places under the parents).
    void PercorreMes(const std::string& fonte, const std::function<void(db::Query&)>& cadaLinha);
    // Called with every source as it is about to open (its parameters bound), for the benchmark's
    // floor, which reads month-wide what the run read; empty in normal runs.
    static std::function<void(const std::string& fonte, db::Query&)> AoAbrir;
    // Whether a source has rows, opened with its bindings; the next Abre with the same values walks
    // this opening instead of reading the source again. The sources tested so (the openers' sources,
    // the guard's 0100, block 1's and K's indicators) read nothing the run writes before it walks them.
    bool TemLinhas(const std::string& fonte);
    // A column of the current row of an open source: a parent's row, the company header.
    db::Variant Coluna(const std::string& fonte, const std::string& coluna);

    // A line the run assembles: |codigo|campo|...|, counted under `contador` (the code by default).
    void EscreveLinha(const std::string& codigo, const std::vector<std::string>& campos,
                      const std::string& contador = {});

    void LimpaChave(int chave);

    // A number a layout keeps for the whole run (0 at its start), by name.
    std::int64_t& Numero(const std::string& nome) { return numeros_[nome]; }

    int LinhasBloco() const { return linhasBloco_; }
    int LinhasArquivo() const { return linhasArquivo_; }
    std::int64_t Contador(const std::string& codigo) const;

    // One field of a record with field edits: its column in the source and its format (none: the
    // column's text).
    struct CampoDoPlano {
        int indice;
        std::optional<text::FieldFormat> formato;
    };

private:
    // The fields a record with field edits writes, resolved on its first line and kept for the run.
    const std::vector<CampoDoPlano>& planoDe(const Registro& r, db::Query& q);
    void escreveBloco(const Bloco& bloco);
    void executaPasso(const Passo& passo);
    void escreveLinhaDe(const Registro& r, db::Query& q);
    void escreveFilhos(const Registro& r);
    void escreveLinhas(const Registro& r, db::Query& q);
    // The record's text in this run: a source read for the month, read per parent row, is its
    // month's text narrowed to the parent row's key.
    std::string textoDe(const Registro& r) const;
    // The values the record's parameters bind to now, by name (with the parent row's key when that
    // narrowed text is read).
    std::vector<std::pair<std::string, db::Variant>> ligacoesDe(const Registro& r);
    // A source read for the month: its query, opened at the first parent row that asks for it.
    bool doMes(const Registro& r) const { return r.doMes && !parametros_.leituraPorPai; }
    db::Query& abreDoMes(const Registro& r);
    void ligaDoMes(const Registro& r, db::Query& q);
    // The key of the current parent row, and whether the month's read's current row has it.
    std::vector<db::Variant> chaveAtual(const Registro& r);
    bool daChave(const Registro& r, db::Query& q, const std::vector<db::Variant>& chave) const;
    // Walks the rows of the month's read whose key is the current parent row's.
    void percorreDoMes(const Registro& r, const std::function<void(db::Query&, bool primeira)>& cadaLinha);
    // Reads past the current parent row's rows of a source read for the month that its gate leaves
    // out, and past theirs in the sources read for the month under it: the reads per parent never
    // open them, so a derived layout's added gate needs no change of the month's text.
    void pulaDoMes(const Registro& r);
    // The end of a walk of `fonte`: every source read for the month under it has been read whole.
    void fimDaVolta(const std::string& fonte);
    void conta(const std::string& contador);
    void gravaContagens();
    void escreveBloco9();
    void fechaFontes();

    const Layout& layout_;
    db::Database& banco_;
    ParametrosExecucao parametros_;
    // Looked up at every row of the month's many rows (a parent's column, a child's query).
    std::unordered_map<std::string, std::unique_ptr<db::Query>> fontes_;
    std::map<std::string, std::int64_t> contadores_;
    std::map<std::string, std::int64_t> numeros_;
    std::map<std::string, std::vector<CampoDoPlano>> planos_;
    // By top-level source: the sources read for the month opened in its current walk.
    std::map<std::string, std::vector<std::string>> doMesAbertas_;
    // The sources TemLinhas opened and nothing walked since, with the values they were bound to.
    std::map<std::string, std::vector<std::pair<std::string, db::Variant>>> intactas_;
    // By source read for the month and not yet open: the keys of the parent rows its gate left out.
    std::map<std::string, std::vector<std::vector<db::Variant>>> adiadas_;
    int linhasBloco_ = 0;
    int linhasArquivo_ = 0;
    TextFile arquivo_;
};

// Bindings the descriptors use.
Valor empresa();      // the run's company code
Valor apuracao();     // the assessment id
Valor dataInicial();  // the period's first day
Valor dataFinal();    // the period's last day
Valor codVer();       // the layout's COD_VER
Valor opcao(std::string nome);
Valor constante(db::Variant v);
Valor coluna(std::string fonte, std::string nome);
// 1 when the test holds, else 0 (the openers' tem_movimento).
Valor indicador(Condicao c);

// The line writer then trims the blanks LimpaValor leaves at both ends.
using ::LimpaValor;

// One scratch row with its number bound as a number; no commit.
void IncluiClausulaIN(db::Database& banco, int chave, const db::Variant& caracter, const db::Variant& numero);

} // namespace efd
