#pragma once

// A grid's rows as a spreadsheet: the visible columns with their captions, every row with every
// group expanded, values in their native cell kinds (numbers as numbers, dates as dates, texts as
// texts). Written as Office Open XML (.xlsx, through libxlsxwriter) or as an Excel 97-2003 workbook
// (.xls: BIFF8 records in an OLE2 compound file, written here).

#include "platform/db/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace planilha {

struct Coluna {
    std::string titulo;
    // Excel number format of the column's numbers ("#,##0.00"); empty: General. Dates always get
    // "dd/mm/yyyy", with " hh:mm:ss" when the value has a time.
    std::string formato;
};

enum class TipoLinha {
    Dados,  // one record: one value per column
    Grupo,  // a group heading: its text in the first cell, indented by its level
    Rodape, // totals: shown bold
};

struct Linha {
    TipoLinha tipo = TipoLinha::Dados;
    int nivel = 0; // group level, 0 for the outermost
    std::vector<db::Variant> celulas;
};

struct Planilha {
    std::string nome = "Planilha1";
    std::vector<Coluna> colunas;
    std::vector<Linha> linhas;
};

// Both raise std::runtime_error when the file cannot be written or the rows do not fit the format
// (an .xls sheet holds 65536 rows and 256 columns); nothing is ever cut silently.
void GravaXlsx(const Planilha& planilha, const std::string& arquivo);
void GravaXls(const Planilha& planilha, const std::string& arquivo);

// A number mask of the platform's FormatFloat ("###,##0.00", ",0.000", "0.00;-0.00") as the
// spreadsheet's number format ("#,##0.00", "#,##0.000"); literal texts are kept, quoted. A mask with
// an exponent is taken as it is.
std::string FormatoExcel(std::string_view mascara);

// Days since 30 December 1899, the spreadsheet programs' date serial.
double SerialData(text::DateTime valor);

} // namespace planilha
