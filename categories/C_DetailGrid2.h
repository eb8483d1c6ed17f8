#pragma once

// The edit dialogs of entrak's older family: the same dialog as the "5" family's (the row of the
// caller's query edited in place and saved in one transaction, the viewer mode, the question on
// closing), with this family's texts, a save that runs the pending exit handler itself, a delete
// that always asks, and both questions in Portuguese whatever the language.

#include "frame/C_DetailGrid5.h"

class TF_DetailGrid2 : public TF_DetailGrid5 {
public:
    explicit TF_DetailGrid2(ui::Component* owner, std::string_view name = {});
    std::string ClassName() const override { return "TF_DetailGrid2"; }
    static const i18n::Table& siLang_F_DetailGrid2();

    // Asks "Deseja excluir registro?" and deletes on Yes.
    void ExcluiRegistro(db::Query& MTable);

    void FormCreate(ui::Object* Sender) override;

protected:
    const i18n::Table& Traducao() const override { return siLang_F_DetailGrid2(); }
    std::string TextoPergunta(const char* id) const override;
};
