// A month of the 2016 to 2020 block tests assessed and closed by the run, its own ICMS due on the
// 10th of the next month under obligation 000 and revenue 310, and so the ST and DIFAL rows of the
// other states (revenues 100099 and 100102), which the closing refuses without them.
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <string>
#include <utility>

namespace efd010test {

// `apuracao` the assessment's id, `mes` its month ("2016-03"). The caller empties
// norda_fis.tabela_obrigacao_icms with its tables.
inline void ApuraEFecha(db::Database& banco, int apuracao, const std::string& mes) {
    const std::string a = std::to_string(apuracao);
    const std::string vencimento = "DATE '" + mes + "-10' + interval '1 month'";
    banco.Execute("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER') ON CONFLICT DO NOTHING");
    banco.Execute("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
                  " data_vencimento_recolher = " + vencimento + " WHERE id_apuracao_icms = " + a);
    for (const char* passo : {"apura_mes", "fecha_mes"}) {
        if (std::string(passo) == "fecha_mes")
            for (const auto& [tabela, receita] : {std::pair{"apuracao_icms_st", "100099"}, std::pair{"apuracao_difal", "100102"}})
                banco.Execute(std::string("UPDATE norda_fis.") + tabela + " SET id_tabela_obrigacao_icms = 1,"
                              " codigo_receita_efd = '" + receita + "', data_vencimento_recolher = " + vencimento +
                              " WHERE id_tabela_obrigacao_icms IS NULL AND id_apuracao_icms = " + a);
        db::Query q(banco);
        q.SQL.SetText("SELECT demo." + std::string(passo) + "(" + a + ", " + vencimento + " + interval '" +
                      (std::string(passo) == "apura_mes" ? "9" : "16") + " hours')");
        q.Open();
    }
}

} // namespace efd010test
