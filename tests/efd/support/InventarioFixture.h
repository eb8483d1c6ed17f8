#pragma once
// The inventory of a fixture month of company 1 (group with company 2), March of the year `ano`:
// chilled beef in the cold room and in a third party's store, salt in the cold room, gloves of a
// family the inventory leaves out; the beef's production cost from January.
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/Fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace efdtest {

struct Inventario {
    std::string carne; // the product
    long sal = 0;      // a material without product
    long armazem = 0;  // the entity whose store holds part of the beef
};

Inventario MontaInventario(testsupport::Fixture& fx, const std::function<void(const std::string&)>& exec,
                           const std::string& ano = "2024");

// The inventory panel of an exporter window after block H was switched on: with block K in force on
// the base date the stored rows cannot be edited (no H010 editing, no add button, the grid read
// only), else they can; loading stays possible and the panel shows either way.
void VerificaTravaBlocoK(TF_ExportacaoEFD& f, bool travado);

// The panel's confirmation of each load option: 0 the system's values, 1 the last run's, 2 empty.
inline constexpr const char* kSobrepor =
    "A Opção de Inclusão escolhida irá sobrepor os Valores do Último Processamento feito "
    "para esta Empresa e Período, com os Valores do Sistema. Deseja Continuar?";
inline constexpr const char* kTrazer = "A Opção de Inclusão escolhida irá trazer os dados do Último Processamento feito "
                                       "para esta Empresa e Período. Deseja Continuar?";
inline constexpr const char* kApagar = "A Opção de Inclusão escolhida irá APAGAR os dados do Último Processamento feito "
                                       "para esta Empresa e Período. Deseja Continuar?";

// Loads the inventory by an option, answering its confirmation Yes.
void Carrega(efd316::EditorInventario& e, ui::ScriptedDialogs& dialogs, int opcao);

// A load is one transaction: after a load of the system's values, a second one whose insert of the
// salt (`sal`) fails leaves the earlier inventory whole and no transaction open. `guardado` reads the
// stored rows as the test compares them.
void VerificaCargaQueFalha(TF_ExportacaoEFD& f, ui::ScriptedDialogs& dialogs, db::Database& banco, long sal,
                           const std::function<std::vector<std::string>()>& guardado);

} // namespace efdtest
