#pragma once

// The record sources of the DIME file: one query per record, its fields raw (numbers, texts), the
// file's formats applied by the records that write them. Every source takes :MES and :ANO; the
// company's sources :CODIGO_EMPRESA, the assessment's :ID_APURACAO_ICMS, record 30 :DCIP and record
// 21 the declaration options. Records 32 and 51 take their company from key 1 of the scratch table.

#include <string>

namespace dime {

struct FontesDIME {
    std::string Tipo20, Tipo21, Tipo22, Tipo23, Tipo24, Tipo25, Tipo26, Tipo30, Tipo32, Tipo49, Tipo50, Tipo51;
};

const FontesDIME& Fontes();

} // namespace dime
