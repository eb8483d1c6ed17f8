#pragma once

// The detail codes of the DMA's records 10 and 11: which line of the declaration's operations
// table a CFOP is summed in. One table for the program and its queries: the function answers for
// one CFOP and the SQL list lets a query join the same table.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dma {

enum class Sentido { Entrada, Saida };

// The code the table lists the CFOP under; empty for a CFOP it does not list.
std::optional<std::string> CodigoListado(int cfop, Sentido sentido);

// The detail code of a CFOP: the listed one, else "06" for a foreign entry and "09" for any other
// entry, "04" for a foreign exit and "07" for any other exit.
std::string TipoDetalhamento(int cfop, Sentido sentido);

// Every listed CFOP with its code, in CFOP order.
std::vector<std::pair<int, std::string>> Tabela(Sentido sentido);

// The table as SQL: "(VALUES (1101, '01'), ...) AS <alias>(cfop, codigo)".
std::string SqlTabela(Sentido sentido, const std::string& alias);

// The fall-back code as SQL, for a whole CFOP expression the table does not list.
std::string SqlCodigoSemTabela(Sentido sentido, const std::string& cfop);

} // namespace dma
