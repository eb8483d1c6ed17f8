#pragma once

// What the EFD and the PGVAT files share about their participants: the state registration written
// for a participant row, and the report of the inconsistencies a run found (registrations, NCM,
// ECF series), which both offer the clerk in the preview after the file is written.

#include "platform/db/Database.h"
#include "platform/db/Variant.h"
#include "platform/report/Report.h"

#include <string>

namespace frame {

// One row of norda.clausula_in (the scratch rows are the session's own).
void IncluiClausulaIN(db::Database& banco, int chave, const db::Variant& caracter, const db::Variant& numero);

// The registration a participant row is written with: the row's own, unless the check of
// registrations is on for a legal entity not taken from an outside file ("FE") and the row's
// registration fails, or, in "PE", differs from the entity's: then the entity's own, which is
// listed under key 7 when it fails too. Raises what the registration library raises.
std::string EscolheInscricao(db::Database& banco, const std::string& tipo, const std::string& origem,
                             const std::string& inscricao, const std::string& uf, const db::Variant& idEntidade);

// The inconsistency report over `linhas`, whose rows carry RELATORIO (the list's title), its four
// column captions COLUNA_CODIGO, COLUNA_NOME, COLUNA_DETALHE, COLUNA_UF, the values CODIGO, NOME,
// RG_INSCRICAO, UF and CONTADOR (how many equal rows): per list its title, captions, one line per
// row and the footer with the sum of the counts; A4.
void MontaRelatorioInscricao(report::Report& relatorio, report::RowSource& linhas);

} // namespace frame
