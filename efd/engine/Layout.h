#pragma once

// A layout of the EFD file as data: its records by source, its blocks in file order, the scratch
// keys a run clears, the steps before the first block, and the sources of block 9. An older
// layout is its parent and the differences:
//
//     const efd::Layout L014 = efd::Layout::derive(L015)
//         .sem("Q_RegistroC191")
//         .substitui(RC170_37campos)
//         .campos("Q_Registro1010", efd::Campos::texto(13))
//         .semBloco("B");

#include "efd/engine/Registro.h"

#include <map>
#include <string>
#include <vector>

namespace efd {

class Layout {
public:
    std::string nome;
    // Cleared at the start of each run, in this order.
    std::vector<int> chavesLimpas;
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

    // A record's declaration; raises std::out_of_range naming a source the layout has not.
    const Registro& registro(const std::string& fonte) const;
    Registro& registro(const std::string& fonte);
    bool tem(const std::string& fonte) const { return registros_.count(fonte) > 0; }
    // Whether the source is written under another record's lines (it holds one parent row's rows).
    bool ehFilho(const std::string& fonte) const;
    const Bloco& bloco(const std::string& letra) const;
    Bloco& bloco(const std::string& letra);

    // Adds or replaces a record (by its source).
    Layout& com(Registro r);
    Layout& substitui(Registro r) { return com(std::move(r)); }
    // Drops a record, its mentions as a child and its steps; its own children stay declared.
    Layout& sem(const std::string& fonte);
    Layout& campos(const std::string& fonte, Campos c);
    Layout& sql(const std::string& fonte, std::string texto);
    Layout& condicao(const std::string& fonte, Condicao c);
    // Sets (or adds) one parameter's binding.
    Layout& parametro(const std::string& fonte, const std::string& nome, Valor v);
    Layout& filhos(const std::string& fonte, std::vector<std::string> filhos);
    Layout& laco(const std::string& fonte, Laco l);

    Layout& comBloco(Bloco b);
    Layout& semBloco(const std::string& letra);
    // The blocks in this order; a letter not named is dropped.
    Layout& ordemBlocos(const std::vector<std::string>& letras);
    // Replaces (or, when absent, appends) the working step of that name, in the preparation or in any block.
    Layout& passo(Passo p);
    Layout& semPasso(const std::string& nome);
    Layout& chaves(std::vector<int> chaves);

private:
    std::map<std::string, Registro> registros_;
};

} // namespace efd
