#include "categories/U_HabilitaCampo.h"

#include "platform/ui/StdControls.h"

#include <set>
#include <string>

namespace {

const std::set<std::string, std::less<>> kClasses = {
    "TEdit",       "TDBEdit",       "TMemo",       "TDBMemo",  "TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox",
    "TDBDateEdit", "TcxDBCalcEdit", "TDBComboBox", "TcxDBMemo"};

void somenteLeitura(ui::Control* c, bool readOnly) {
    if (auto* e = dynamic_cast<ui::Edit*>(c))
        e->SetReadOnly(readOnly);
    else if (auto* m = dynamic_cast<ui::Memo*>(c))
        m->SetReadOnly(readOnly);
    else if (auto* b = dynamic_cast<ui::ComboBox*>(c))
        b->SetReadOnly(readOnly);
}

} // namespace

void HabilitaCampo(ui::Control* Campo, int Habilita) {
    if (!Campo) return;
    const std::string classe = Campo->ClassName();
    if (!kClasses.count(classe)) return;
    const bool memoDaGrade = classe == "TcxDBMemo";
    if (Habilita != 0) {
        if (!memoDaGrade) Campo->SetEnabled(true);
        somenteLeitura(Campo, false);
        if (!memoDaGrade) Campo->SetTabStop(true);
        Campo->SetColor(ui::clWhite);
        return;
    }
    somenteLeitura(Campo, true);
    if (classe != "TMemo" && classe != "TDBMemo") Campo->SetTabStop(false);
    Campo->SetColor(ui::clMenu);
}

void HabilitaCampo(ui::Control* Campo, bool Habilita) {
    HabilitaCampo(Campo, Habilita ? 1 : 0);
}
