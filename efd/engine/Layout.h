#pragma once

// A layout of the EFD file as data: its records by source, its blocks in file order, the scratch
// keys a run clears, the steps before the first block, the sources of block 9, the COD_VER it
// writes and the named features its builders and hooks read. An older layout is its parent and the
// differences, one verb for each kind:
//
//     efd::Layout L014 = efd::Layout::derive(L015);
//     L014.codVer("014")
//         .recurso(kC190ReducaoDesonerada, false)  // a source branch the older builder leaves out
//         .sem("Q_RegistroC191")                    // a record the older layout has not
//         .semCampo("Q_RegistroC170", "VL_ABAT_NT") // a field it has not
//         .depois("Q_RegistroC170", RC176)          // a record it has, at its place
//         .condicaoAdicional("Q_RegistroC101", soAte2016)
//         .condicaoBloco("K", blocoKPedido)         // a block written only on demand
//         .semBloco("B");
//
// The verbs that change a record raise std::out_of_range naming a source the layout has not.
//
// A clause that many sources share and a layout changes whole (the companies the file covers) is a
// named SQL fragment: the texts carry its name (efd::Trecho) and the run puts the layout's fragment
// in its place when it makes each query (Layout::expande), as the window does with its own lists.

#include "efd/engine/Registro.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace efd {

// How a source's text names a fragment of its layout (Layout::trecho): "{{nome}}".
inline std::string Trecho(const std::string& nome) {
    return "{{" + nome + "}}";
}

class Layout {
public:
    std::string nome;
    // Cleared at the start of each run, in this order.
    std::vector<int> chavesLimpas;
    // Sources the run opens first, in its transaction, before the keys and the preparation: each
    // fills work tables of the session (temporary ones, which go with the run's transaction) with
    // rows of the month that many sources read, so that the month is read once per run and not once
    // per source. The sources read the tables by name.
    std::vector<std::string> leiturasIniciais;
    // Steps before the first block (validation pre-passes, the run's guard).
    std::vector<Passo> preparacao;
    // File order; block 9 is the run's own and closes every file.
    std::vector<Bloco> blocos;
    // Block 9: its opener, and the count rows in the order 9900 lists them: byte order, the C
    // collation's (ucs_basic orders UTF-8 by code point, which is byte order), so the codes of
    // blocks 0, 1 and 9 come before the lettered blocks whatever the database's own collation.
    std::string sql9001 = "SELECT '9001' AS reg, '0' AS ind_mov";
    std::string sql9900 = "SELECT '9900' AS reg, caracter AS reg_blc, numero AS qtd_reg_blc"
                          "  FROM norda.clausula_in"
                          " WHERE chave = 2 AND numero > 0"
                          " ORDER BY caracter COLLATE ucs_basic";

    static Layout derive(const Layout& pai) { return pai; }

    // The COD_VER of the files the layout writes (0000 binds it, efd::codVer()).
    const std::string& codVer() const { return codVer_; }
    Layout& codVer(std::string codigo);
    // A named feature (a field present or not, a source branch taken or not): what a block's
    // builders read when they declare its records, and hooks when they run. Switching one after
    // the declarations changes only what reads it at run time; the builders take it again when the
    // derived layout declares the records they build.
    bool temRecurso(const std::string& recurso) const { return recursos_.count(recurso) > 0; }
    Layout& recurso(const std::string& recurso, bool ligado = true);
    // A named SQL fragment the texts of the layout's sources carry by name (efd::Trecho); a derived
    // layout replaces it whole. A fragment may name others.
    Layout& trecho(const std::string& nome, std::string sql);
    // Raises std::out_of_range naming a fragment the layout has not.
    const std::string& trecho(const std::string& nome) const;
    bool temTrecho(const std::string& nome) const { return trechos_.count(nome) > 0; }
    // The text with every fragment it names in its place; raises std::out_of_range for a name the
    // layout has no fragment of (the query is never made), std::invalid_argument for a name left open
    // or a fragment that names itself.
    std::string expande(const std::string& texto) const;
    // Every name the texts of the layout carry (its sources', its fragments' and block 9's), in
    // lower case: no source of the layout can name a column that is not among them, so a reading
    // at the run's start (leiturasIniciais) may keep only these columns of a wide relation. Words of
    // comments and literals come too; what matters is that none is missing.
    std::set<std::string> nomes() const;

    // A record's declaration; raises std::out_of_range naming a source the layout has not.
    const Registro& registro(const std::string& fonte) const;
    Registro& registro(const std::string& fonte);
    bool tem(const std::string& fonte) const { return registros_.count(fonte) > 0; }
    // Every source the layout declares, by name.
    std::vector<std::string> fontes() const;
    // Whether the source is written under another record's lines (it holds one parent row's rows).
    bool ehFilho(const std::string& fonte) const;
    const Bloco& bloco(const std::string& letra) const;
    Bloco& bloco(const std::string& letra);

    // Records.
    // Adds or replaces a record (by its source); a new one is written where a step or a parent's
    // children name it (antes/depois place it).
    Layout& com(Registro r);
    Layout& substitui(Registro r) { return com(std::move(r)); }
    // Drops a record, its mentions as a child and its steps; its own children stay declared.
    Layout& sem(const std::string& fonte);
    // Adds (or replaces) a record and writes it right before / after `onde`: among the children
    // of every record that has `onde` as a child, else as a step beside the step writing `onde`.
    Layout& antes(const std::string& onde, Registro r);
    Layout& depois(const std::string& onde, Registro r);

    // A record's source. The text is the record's only one: of a source read for the month it is
    // the month's read, and the reads per parent narrow that same text (LeituraDoMes).
    Layout& sql(const std::string& fonte, std::string texto);
    // Sets (or adds) one parameter's binding.
    Layout& parametro(const std::string& fonte, const std::string& nome, Valor v);
    Layout& laco(const std::string& fonte, Laco l);
    // The whole list of the records written under each line of the source, in order.
    Layout& filhos(const std::string& fonte, std::vector<std::string> filhos);
    // Writes the record `fonte` under each line of `pai`, right after its child `depoisDe` (moved
    // there when `pai` already writes it elsewhere in its list); the other children keep their
    // places, and a parent that wrote `fonte` before still does (filhos() takes it out). Raises
    // std::out_of_range, changing nothing, for a source the layout has not or a `depoisDe` that is
    // not a child of `pai`.
    Layout& filhoDepois(const std::string& pai, const std::string& depoisDe, const std::string& fonte);

    // Fields. `campos` restates them all; the edits by name keep the rest (the names are the
    // source's column names, matched when the first line is written).
    Layout& campos(const std::string& fonte, Campos c);
    Layout& semCampo(const std::string& fonte, const std::string& campo);
    // Writes the source's column `coluna` right after the field `depoisDe` (in a Formatados record
    // with `formato`; without one, its text).
    Layout& campoDepois(const std::string& fonte, const std::string& depoisDe, const std::string& coluna,
                        std::optional<text::FieldFormat> formato = std::nullopt);

    // Gates. The added gate holds together with the one the record has (a derived layout keeps the
    // parent's, the cancelled note's among them); replacing it must be said.
    Layout& condicaoAdicional(const std::string& fonte, Condicao c);
    Layout& substituiCondicao(const std::string& fonte, Condicao c);

    // Hooks, each replacing the record's own (Registro.h says when each runs).
    Layout& antesDeAbrir(const std::string& fonte, AntesDeAbrir hook);
    Layout& depoisDaLinha(const std::string& fonte, DepoisDaLinha hook);
    // Reads the source for the month (its text then the month's read), or, with nullopt, per parent
    // row (its text then one parent row's read: give it with sql()).
    Layout& doMes(const std::string& fonte, std::optional<LeituraDoMes> leitura);
    Layout& porLinhaDoPai(const std::string& fonte, bool porLinha = true);
    Layout& montada(const std::string& fonte, std::function<std::vector<std::string>(Execucao&)> linha);

    // Blocks and steps.
    Layout& comBloco(Bloco b);
    Layout& semBloco(const std::string& letra);
    // The block is written only when the gate holds (a layout whose block exists only on demand);
    // replaces the block's gate.
    Layout& condicaoBloco(const std::string& letra, Condicao c);
    // The blocks in this order; a letter not named is dropped.
    Layout& ordemBlocos(const std::vector<std::string>& letras);
    // Replaces (or, when absent, appends to the preparation) the working step of that name, in the
    // preparation or in any block.
    Layout& passo(Passo p);
    // Puts a step right before / after the step that writes the source or has the name `onde`, in
    // the preparation or in the block that holds it.
    Layout& antes(const std::string& onde, Passo p);
    Layout& depois(const std::string& onde, Passo p);
    Layout& semPasso(const std::string& nome);
    Layout& chaves(std::vector<int> chaves);

private:
    Layout& poe(const std::string& onde, Registro r, bool depoisDe);
    void expandeEm(std::string& saida, const std::string& texto, int profundidade) const;
    Layout& poe(const std::string& onde, Passo p, bool depoisDe);

    std::map<std::string, Registro> registros_;
    std::string codVer_;
    std::set<std::string> recursos_;
    std::map<std::string, std::string> trechos_;
};

} // namespace efd
