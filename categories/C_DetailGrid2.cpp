#include "categories/C_DetailGrid2.h"

#include "platform/i18n/Table.h"

const i18n::Table& TF_DetailGrid2::siLang_F_DetailGrid2() {
    static const i18n::Table table = [] {
        i18n::Table t("siLang_F_DetailGrid2");
        t.Caption({"Adiciona1"}, "&Adiciona", "&Añade", "&Adds");
        t.Caption({"Exclui1"}, "&Exclui", "&Borra", "&Delete");
        t.Caption({"Novo1"}, "&Novo", "&Nuevo", "&New");
        t.Caption({"Sair1"}, "&Sair", "&Salir", "E&xit");
        t.Caption({"Grava1"}, "&Grava", "", "");
        t.Caption({"Modifica1"}, "&Modifica", "", "");
        t.String("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
        t.String("IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                 "Do you save record?");
        // The message dialogs' titles and buttons in English, in every language.
        for (const char* d : {"Warning", "Error", "Information", "Confirm", "OK", "Cancel"})
            t.Dialog(d, d, "", "");
        for (const auto& [id, texto] : {std::pair{"Yes", "&Yes"},
                                        {"No", "&No"},
                                        {"Abort", "&Abort"},
                                        {"Retry", "&Retry"},
                                        {"Ignore", "&Ignore"},
                                        {"All", "&All"},
                                        {"No To All", "N&o to All"},
                                        {"Yes To All", "Yes to &All"},
                                        {"Help", "&Help"}})
            t.Dialog(id, texto, "", "");
        return t;
    }();
    return table;
}

TF_DetailGrid2::TF_DetailGrid2(ui::Component* owner, std::string_view name)
    : TF_DetailGrid5(owner, name.empty() ? "F_DetailGrid2" : name) {
    SetCaption("F_DetailGrid2");
    B_Novo->SetHint("Grava e insere um novo registro");
    B_Grava->SetHint("Grava e fecha a tela");
    B_Sair->SetHint("Fechar a tela");
    GravaExecutaOnExit = true;
}

std::string TF_DetailGrid2::TextoPergunta(const char* id) const {
    // The table carries the translations, but this family asks in Portuguese.
    return Traducao().Text(id, i18n::property::String, i18n::Language::Portuguese);
}

void TF_DetailGrid2::FormCreate(ui::Object*) {
    OnCommit = [](bool) {};
    OnCancel = [] {};
}

void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable) {
    TF_DetailGrid5::ExcluiRegistro(MTable, true, 0);
}
