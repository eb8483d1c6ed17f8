#pragma once
// Reads back the spreadsheets the frame writes, as a spreadsheet program would: an .xls through its
// compound file (sector tables, directory, the "Workbook" stream) and its BIFF8 records, an .xlsx
// through its zip entries (inflated with zlib) and their XML parts.
#include <map>
#include <string>
#include <utility>

namespace leitor {

struct Celula {
    enum class Tipo { Numero, Texto, Logico } tipo = Tipo::Texto;
    double numero = 0;
    std::string texto; // UTF-8
    bool logico = false;
    std::string formato; // number format code; "General" when none
    bool negrito = false;
};

struct Planilha {
    std::string nome;
    std::map<std::pair<int, int>, Celula> celulas; // (row, column), 0-based
    const Celula& at(int row, int col) const { return celulas.at({row, col}); }
    bool has(int row, int col) const { return celulas.count({row, col}) != 0; }
};

// Both throw std::runtime_error naming what is wrong with the file.
Planilha leXls(const std::string& arquivo);
Planilha leXlsx(const std::string& arquivo);

} // namespace leitor
